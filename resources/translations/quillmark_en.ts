<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>CompanionTexts</name>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>DateSourceTexts</name>
    <message>
        <source>EXIF 拍摄时间</source>
        <translation>EXIF date taken</translation>
    </message>
    <message>
        <source>，校正 %1 后</source>
        <translation>, shifted by %1,</translation>
    </message>
    <message>
        <source>日期可疑：</source>
        <translation>Doubtful date: </translation>
    </message>
    <message>
        <source>文件名 %1（只有日期，时间按 00:00:00）</source>
        <translation>file name %1 (date only, time taken as 00:00:00)</translation>
    </message>
    <message>
        <source>文件名 %1</source>
        <translation>file name %1</translation>
    </message>
    <message>
        <source>文件日期 %1</source>
        <translation>file date %1</translation>
    </message>
    <message>
        <source>无（保留原文件名）</source>
        <translation>none (keeps its name)</translation>
    </message>
    <message>
        <source>带时区的拍摄时间（QuickTime 创建日期）</source>
        <translation>Date taken with its time zone (QuickTime creation date)</translation>
    </message>
    <message>
        <source>带时区的拍摄时间（用户数据日期）</source>
        <translation>Date taken with its time zone (user data date)</translation>
    </message>
    <message>
        <source>文件头的 UTC 时间，换算为本机时区</source>
        <translation>UTC time of the file header, in the local time zone</translation>
    </message>
</context>
<context>
    <name>FailureTexts</name>
    <message>
        <source>目标文件已存在</source>
        <translation>A file with the new name already exists</translation>
    </message>
    <message>
        <source>文件在分析后已被改动</source>
        <translation>The file changed after it was read</translation>
    </message>
    <message>
        <source>文件在改名后已被修改</source>
        <translation>The file was modified after it was renamed</translation>
    </message>
    <message>
        <source>原文件已不在或已被改动，保留副本</source>
        <translation>The original is gone or was changed; the copy was kept</translation>
    </message>
    <message>
        <source>没有拍摄日期，文件日期也不在1980年至2107年之间</source>
        <translation>No date taken, and the file date is not between 1980 and 2107</translation>
    </message>
    <message>
        <source>日期文件夹的位置上已有同名的文件或链接</source>
        <translation>A file or link stands where the date folder would go</translation>
    </message>
    <message>
        <source>无法读取文件</source>
        <translation>The file cannot be read</translation>
    </message>
    <message>
        <source>没有权限</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>文件系统是只读的</source>
        <translation>The file system is read-only</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>Not enough disk space</translation>
    </message>
    <message>
        <source>文件不存在</source>
        <translation>The file does not exist</translation>
    </message>
    <message>
        <source>文件名太长</source>
        <translation>The file name is too long</translation>
    </message>
    <message>
        <source>不能移动到另一个设备上</source>
        <translation>Cannot move to another device</translation>
    </message>
    <message>
        <source>附属文件的新名称已被占用，整组未改名</source>
        <translation>A companion file&apos;s new name is taken; the group was not renamed</translation>
    </message>
    <message>
        <source>附属文件无法改名，整组已还原</source>
        <translation>A companion file could not be renamed; the group was restored</translation>
    </message>
</context>
<context>
    <name>PrefixProblemText</name>
    <message>
        <source>前缀不能包含字符“/”，它在文件名中表示目录。</source>
        <translation>The prefix cannot contain &quot;/&quot;: in a file name it separates folders.</translation>
    </message>
    <message>
        <source>前缀不能包含空字符（0x00）。</source>
        <translation>The prefix cannot contain a null character (0x00).</translation>
    </message>
    <message>
        <source>前缀不能包含控制字符（%1）。</source>
        <translation>The prefix cannot contain a control character (%1).</translation>
    </message>
    <message>
        <source>前缀不能包含字符“%1”，Windows 的文件名不允许使用它。</source>
        <translation>The prefix cannot contain &quot;%1&quot;: Windows does not allow it in file names.</translation>
    </message>
    <message>
        <source>前缀不能以空格结尾。</source>
        <translation>The prefix cannot end with a space.</translation>
    </message>
    <message>
        <source>前缀不能以“.”结尾。</source>
        <translation>The prefix cannot end with &quot;.&quot;.</translation>
    </message>
</context>
<context>
    <name>TAboutForm</name>
    <message>
        <source>关于本软件</source>
        <translation>About Quillmark</translation>
    </message>
    <message>
        <source>作者：Arvenhold</source>
        <translation>By Arvenhold</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>给作者发邮件：</source>
        <translation>Email the author:</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>欢迎你使用本软件，本软件根据照片和视频的拍摄日期，批量修改文件名，文件内容不变。</source>
        <translation>Thank you for using Quillmark. It renames batches of photos and videos after the moment they were taken, and never changes what is in the files.</translation>
    </message>
    <message>
        <source>本软件完全免费。你可以随意复制，传播给其他人。有什么意见或建议，欢迎与我联系！</source>
        <translation>Quillmark is free software: copy it and share it as you like. Ideas and suggestions are always welcome!</translation>
    </message>
    <message>
        <source>电子邮件：</source>
        <translation>Email: </translation>
    </message>
    <message>
        <source>，</source>
        <translation> </translation>
    </message>
</context>
<context>
    <name>TCommandBar</name>
    <message>
        <source>工具栏</source>
        <translation>Toolbar</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tip</translation>
    </message>
</context>
<context>
    <name>TFileAdder</name>
    <message>
        <source>照片和视频文件</source>
        <translation>Photos and videos</translation>
    </message>
    <message>
        <source>照片文件</source>
        <translation>Photos</translation>
    </message>
    <message>
        <source>JPEG 文件</source>
        <translation>JPEG files</translation>
    </message>
    <message>
        <source>RAW 文件</source>
        <translation>RAW files</translation>
    </message>
    <message>
        <source>HEIF 文件</source>
        <translation>HEIF files</translation>
    </message>
    <message>
        <source>视频文件</source>
        <translation>Videos</translation>
    </message>
    <message>
        <source>请选择源文件目录</source>
        <translation>Choose a Folder of Photos</translation>
    </message>
    <message>
        <source>不是照片或文件夹，已跳过：</source>
        <translation>Skipped, not a photo or folder: </translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>正在扫描文件，请稍侯......</source>
        <translation>Scanning for files, please wait...</translation>
    </message>
    <message>
        <source>找到图片文件:</source>
        <translation>Found: </translation>
    </message>
    <message>
        <source>有%1个文件夹或文件无法读取，例如：%2</source>
        <translation>%1 folders or files could not be read, such as %2</translation>
    </message>
    <message numerus="yes">
        <source>本软件只处理照片和视频文件，你拖放的%n个其他文件已经被忽略！</source>
        <translation>
            <numerusform>Quillmark takes photos and videos only: the %n other file you dropped was left out.</numerusform>
            <numerusform>Quillmark takes photos and videos only: the %n other files you dropped were left out.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TFileListModel</name>
    <message>
        <source>附属文件：</source>
        <translation>Companion files: </translation>
    </message>
    <message>
        <source>待处理</source>
        <translation>Pending</translation>
    </message>
    <message>
        <source>失败：</source>
        <translation>Failed: </translation>
    </message>
    <message>
        <source>已改名</source>
        <translation>Renamed</translation>
    </message>
    <message>
        <source>已复制</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>未处理</source>
        <translation>Skipped</translation>
    </message>
    <message>
        <source>日期来源：</source>
        <translation>Date from: </translation>
    </message>
    <message>
        <source>旧文件名称</source>
        <translation>Current name</translation>
    </message>
    <message>
        <source>新文件名称</source>
        <translation>New name</translation>
    </message>
    <message>
        <source>（日期可疑）</source>
        <translation> (doubtful date)</translation>
    </message>
    <message>
        <source>链接，不改名</source>
        <translation>Link, left alone</translation>
    </message>
    <message>
        <source>已有相同文件</source>
        <translation>Already there</translation>
    </message>
</context>
<context>
    <name>TFileListView</name>
    <message>
        <source>文件总数：%1个，选定：%2个</source>
        <translation>Files: %1, selected: %2</translation>
    </message>
</context>
<context>
    <name>THelpTips</name>
    <message>
        <source>欢迎你使用本软件，最新的版本发布于2008年9月11日，版本号%1。</source>
        <translation>Welcome to Quillmark (%1), released on 11 September 2008.</translation>
    </message>
    <message>
        <source>有什么意见或建议，请与我联系：%1，%2。</source>
        <translation>Comments or ideas? Write to %1 or %2.</translation>
    </message>
    <message>
        <source>双击图片预览窗口，预览图可以在最大化方式/预览方式之间切换。</source>
        <translation>Double-click the preview to switch between the large and the normal view.</translation>
    </message>
    <message>
        <source>你可以调整处理列表窗口、EXIF信息窗口大小，以改变预览窗口大小。</source>
        <translation>Resize the file list and the EXIF panel to make the preview larger or smaller.</translation>
    </message>
    <message>
        <source>如果不想改变原文件，仅仅要把处理的图片软件保存到其他路径，请设置文件保存选项为“另存到其他目录”。</source>
        <translation>To leave the originals untouched, set &quot;Save to&quot; to &quot;Copy to folder&quot;: renamed copies go there.</translation>
    </message>
    <message>
        <source>你可以设置文件名的前缀，比如“北京游玩”，这样，所有的处理文件名，将自动会是“北京游玩xxxxxx.jpg”形式。</source>
        <translation>Set a prefix such as &quot;Beijing trip&quot; and every new name becomes &quot;Beijing tripxxxxxx.jpg&quot;.</translation>
    </message>
    <message>
        <source>选择文件后，点击“移除”，将会从列表中移除选定的文件。如果鼠标右键选择“全部移除”，则可以移除列表中所有文件。</source>
        <translation>Select files and click &quot;Remove&quot; to take them off the list; right-click and choose &quot;Remove All&quot; to clear the list.</translation>
    </message>
    <message>
        <source>本软件完全免费。你可以随意复制，传播给其他人。</source>
        <translation>Quillmark is free software: copy it and share it as you like.</translation>
    </message>
    <message>
        <source>本软件是根据照片和视频的拍摄日期，根据设定的命名规则，进行照片和视频文件名的批量转换。</source>
        <translation>Quillmark renames batches of photos and videos after the moment they were taken, following the naming options you set.</translation>
    </message>
    <message>
        <source>你可以直接从外界拖放照片、视频或文件夹到本软件，将自动添加到处理列表。其他文件将被自动忽略。</source>
        <translation>Drag photos, videos or folders from your file manager onto the window to add them to the list. Other files are left out.</translation>
    </message>
    <message>
        <source>如果按照设定的文件名规则，发生重名现在，第一个之外的文件名，将会自动设置为xxxxxx(0002).jpg,xxxxxx(0003).jpg等形式。</source>
        <translation>When two photos would get the same name, the second becomes xxxxxx(0002).jpg, the third xxxxxx(0003).jpg, and so on.</translation>
    </message>
</context>
<context>
    <name>TLanguageMenu</name>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>Follow the System</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>批量文件改名</source>
        <translation>Quillmark</translation>
    </message>
    <message>
        <source>准备好了，开始改名处理</source>
        <translation>Rename the listed photos now</translation>
    </message>
    <message>
        <source>添加一个文件到待处理列表中</source>
        <translation>Add photos to the list</translation>
    </message>
    <message>
        <source>从待处理列表中移除选定的文件项</source>
        <translation>Remove the selected photos from the list</translation>
    </message>
    <message>
        <source>关于本程序</source>
        <translation>About Quillmark</translation>
    </message>
    <message>
        <source>退出本软件</source>
        <translation>Quit Quillmark</translation>
    </message>
    <message>
        <source>重新生成新文件名称</source>
        <translation>Make the new names again</translation>
    </message>
    <message>
        <source>把上次改名处理过的文件恢复为原来的名称</source>
        <translation>Give the files of the last run their old names back</translation>
    </message>
    <message>
        <source>按相机校正拍摄时间，再生成新文件名称</source>
        <translation>Correct the dates taken per camera, then make the new names again</translation>
    </message>
    <message>
        <source>时间校正</source>
        <translation>Time Shift</translation>
    </message>
    <message>
        <source>文件列表</source>
        <translation>File list</translation>
    </message>
    <message>
        <source>双击则最大化、正常模式切换</source>
        <translation>Double-click to switch between the large and the normal view</translation>
    </message>
    <message>
        <source>发生了未知错误。</source>
        <translation>An unknown error occurred.</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>done</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>error</translation>
    </message>
    <message>
        <source>忽略</source>
        <translation>skipped</translation>
    </message>
    <message>
        <source>正在分析文件信息，请稍候...</source>
        <translation>Reading the files, please wait...</translation>
    </message>
    <message>
        <source>你选择不按照日期方式，为了有一个正常的文件名称，已经默认设置了文件“前缀”</source>
        <translation>Without a date format, the new names are the prefix and a counter, so a prefix has been set.</translation>
    </message>
    <message>
        <source>保存位置：文件原目录</source>
        <translation>Save to: the photo&apos;s own folder</translation>
    </message>
    <message>
        <source>已经设置保存路径为：&lt;文件原目录&gt;</source>
        <translation>Files will be renamed in their own folder.</translation>
    </message>
    <message>
        <source>请选择保存目录</source>
        <translation>Choose the Folder for the Copies</translation>
    </message>
    <message>
        <source>保存位置：</source>
        <translation>Save to: </translation>
    </message>
    <message>
        <source>已经设置保存路径：&lt;%1&gt;</source>
        <translation>Renamed copies will be saved in &lt;%1&gt;.</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <comment>a command&apos;s hint and its key</comment>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>添加目录，目录下面的所有照片和视频文件将被加入处理列表</source>
        <translation>Add a folder: all photos and videos in it are added to the list</translation>
    </message>
    <message>
        <source>正在处理文件，要停止并退出吗？已经处理的文件可以在下次启动后撤销。</source>
        <translation>Files are being processed. Stop and quit? What was already done can be undone after the next start.</translation>
    </message>
    <message>
        <source>开始(&amp;S)</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>添加文件(&amp;F)</source>
        <translation>Add &amp;Files</translation>
    </message>
    <message>
        <source>移除文件(&amp;R)</source>
        <translation>&amp;Remove</translation>
    </message>
    <message>
        <source>添加目录(&amp;D)</source>
        <translation>Add Fol&amp;der</translation>
    </message>
    <message>
        <source>关于(&amp;B)</source>
        <translation>A&amp;bout</translation>
    </message>
    <message>
        <source>关闭(&amp;Q)</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>移除所有(&amp;A)</source>
        <translation>Remove &amp;All</translation>
    </message>
    <message>
        <source>刷新(&amp;E)</source>
        <translation>R&amp;efresh</translation>
    </message>
    <message>
        <source>撤销上次改名(&amp;U)</source>
        <translation>&amp;Undo Last Rename</translation>
    </message>
    <message>
        <source>时间校正…(&amp;T)</source>
        <translation>&amp;Time Shift…</translation>
    </message>
</context>
<context>
    <name>TMetafile</name>
    <message>
        <source>图元文件的尺寸无效 (%1 x %2)</source>
        <translation>The metafile has an invalid size (%1 x %2)</translation>
    </message>
    <message>
        <source>图元文件太大，无法显示</source>
        <translation>The metafile is too large to show</translation>
    </message>
    <message>
        <source>不是有效的图元文件</source>
        <translation>Not a valid metafile</translation>
    </message>
    <message>
        <source>图元文件的记录已损坏</source>
        <translation>The metafile&apos;s records are damaged</translation>
    </message>
</context>
<context>
    <name>TOptionsBar</name>
    <message>
        <source>&lt;无&gt;</source>
        <translation>&lt;none&gt;</translation>
    </message>
    <message>
        <source>选择文件名称样式，YYYY表是年，MM表示月份，DD表示日，HH表示小时，MM表示分钟，SS表示秒</source>
        <translation>The date format of the new names: YYYY year, MM month, DD day, HH hour, MM minute, SS second</translation>
    </message>
    <message>
        <source>文件名前缀</source>
        <translation>Name prefix</translation>
    </message>
    <message>
        <source>设置文件头，例如设置为“ABC”，那么文件名将会成“ABCxxxxxx.Jpg”的名称</source>
        <translation>Text put before every new name: with &quot;ABC&quot;, names become &quot;ABCxxxxxx.jpg&quot;</translation>
    </message>
    <message>
        <source>忽略不处理</source>
        <translation>Keep name</translation>
    </message>
    <message>
        <source>使用文件日期</source>
        <translation>Use file date</translation>
    </message>
    <message>
        <source>使用文件名中的日期</source>
        <translation>Use date in name</translation>
    </message>
    <message>
        <source>替换原文件</source>
        <translation>Rename in place</translation>
    </message>
    <message>
        <source>另存到其他目录</source>
        <translation>Copy to folder</translation>
    </message>
    <message>
        <source>设置保存的位置，如果没选择，将会保存到源文件的目录</source>
        <translation>Where the renamed files go: renamed in their own folder, or copied into another folder</translation>
    </message>
    <message>
        <source>不分文件夹</source>
        <translation>None</translation>
    </message>
    <message>
        <source>把照片放进按拍摄日期建立的文件夹，例如“2019/07”：原目录或另存目录之下</source>
        <translation>Sort photos into folders by date taken, such as &quot;2019/07&quot;, inside their own folder or the copy folder</translation>
    </message>
    <message>
        <source>一起改名</source>
        <translation>Rename too</translation>
    </message>
    <message>
        <source>不处理</source>
        <translation>Leave alone</translation>
    </message>
    <message>
        <source>同名的RAW、JPEG、XMP等附属文件和实况照片的视频跟照片一起改名</source>
        <translation>Files that share a photo&apos;s name (RAW, JPEG, XMP sidecars, Live Photo videos) are renamed with it</translation>
    </message>
    <message>
        <source>添加文件、文件夹和拖放时也取MOV、MP4等视频文件，按拍摄时间改名</source>
        <translation>Also add MOV, MP4 and other videos when adding files or folders or dropping, and rename them by their recording date</translation>
    </message>
    <message>
        <source>选择如果照片或视频文件没有包含拍摄日期时候的处理方式</source>
        <translation>What to do with a photo or video that has no date taken</translation>
    </message>
    <message>
        <source>年</source>
        <translation>year</translation>
    </message>
    <message>
        <source>月</source>
        <translation>month</translation>
    </message>
    <message>
        <source>日</source>
        <translation>day</translation>
    </message>
    <message>
        <source>%1（例如 %2）</source>
        <translation>%1 (e.g. %2)</translation>
    </message>
    <message>
        <source>照片</source>
        <translation>Photo</translation>
    </message>
    <message>
        <source>文件名样式(&amp;N)：</source>
        <translation>&amp;Name format:</translation>
    </message>
    <message>
        <source>文件名前缀(&amp;P)：</source>
        <translation>&amp;Prefix:</translation>
    </message>
    <message>
        <source>无EXIF时处理(&amp;X)：</source>
        <translation>Without E&amp;XIF date:</translation>
    </message>
    <message>
        <source>文件保存(&amp;V)：</source>
        <translation>Sa&amp;ve to:</translation>
    </message>
    <message>
        <source>日期文件夹(&amp;O)：</source>
        <translation>Date f&amp;olders:</translation>
    </message>
    <message>
        <source>附属文件(&amp;C)：</source>
        <translation>&amp;Companion files: </translation>
    </message>
    <message>
        <source>包括视频(&amp;I)</source>
        <translation>&amp;Include videos</translation>
    </message>
</context>
<context>
    <name>TPicture</name>
    <message>
        <source>未知的图片文件扩展名 (%1)</source>
        <translation>Unknown picture file extension (%1)</translation>
    </message>
    <message>
        <source>HEIF 文件已损坏，或使用了无法解码的编码</source>
        <translation>The HEIF file is damaged or uses a coding that cannot be decoded</translation>
    </message>
    <message>
        <source>RAW 文件中没有内嵌的预览图</source>
        <translation>The RAW file holds no embedded preview</translation>
    </message>
    <message>
        <source>RAW 文件内嵌的预览图无法解码</source>
        <translation>The RAW file&apos;s embedded preview cannot be decoded</translation>
    </message>
    <message>
        <source>文件不存在或无法读取</source>
        <translation>The file is missing or cannot be read</translation>
    </message>
    <message>
        <source>JPEG 文件已损坏，无法解码</source>
        <translation>The JPEG file is damaged and cannot be decoded</translation>
    </message>
    <message>
        <source>图片文件已损坏，无法解码</source>
        <translation>The picture file is damaged and cannot be decoded</translation>
    </message>
    <message>
        <source>无法载入解码模块 (%1)</source>
        <translation>Cannot load the decoder module (%1)</translation>
    </message>
</context>
<context>
    <name>TPreviewPanel</name>
    <message>
        <source>双击则最大化、正常模式切换</source>
        <translation>Double-click to switch between the large and the normal view</translation>
    </message>
    <message>
        <source>属性名</source>
        <translation>Property</translation>
    </message>
    <message>
        <source>属性信息</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>EXIF信息</source>
        <translation>EXIF data</translation>
    </message>
    <message>
        <source>照片预览</source>
        <translation>Photo preview</translation>
    </message>
    <message>
        <source>拍摄日期</source>
        <translation>Date taken</translation>
    </message>
    <message>
        <source>时长</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>画面尺寸</source>
        <translation>Frame size</translation>
    </message>
    <message>
        <source>帧率</source>
        <translation>Frame rate</translation>
    </message>
    <message>
        <source>%1 帧/秒</source>
        <translation>%1 fps</translation>
    </message>
    <message>
        <source>编码</source>
        <translation>Codec</translation>
    </message>
    <message>
        <source>制造商</source>
        <translation>Make</translation>
    </message>
    <message>
        <source>相机型号</source>
        <translation>Camera model</translation>
    </message>
    <message>
        <source>光圈值</source>
        <translation>Aperture</translation>
    </message>
    <message>
        <source>曝光时间</source>
        <translation>Exposure time</translation>
    </message>
    <message>
        <source>快门速度</source>
        <translation>Shutter speed</translation>
    </message>
    <message>
        <source>闪光灯</source>
        <translation>Flash</translation>
    </message>
    <message>
        <source>闪光</source>
        <translation>Fired</translation>
    </message>
    <message>
        <source>未闪光</source>
        <translation>Did not fire</translation>
    </message>
    <message>
        <source>原始日期</source>
        <translation>Date taken (original)</translation>
    </message>
    <message>
        <source>拍摄日期</source>
        <comment>EXIF DateTimeDigitized</comment>
        <translation>Date digitized</translation>
    </message>
    <message>
        <source>软件版本</source>
        <translation>Software</translation>
    </message>
    <message>
        <source>文件日期</source>
        <translation>File date</translation>
    </message>
    <message>
        <source>日期来源</source>
        <translation>Date from</translation>
    </message>
    <message>
        <source>高度</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>宽</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>失败原因</source>
        <translation>Failure</translation>
    </message>
    <message>
        <source>附属文件</source>
        <translation>Companion files</translation>
    </message>
    <message>
        <source>无法预览</source>
        <translation>No preview</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
</context>
<context>
    <name>TProgressForm</name>
    <message>
        <source>改名进度</source>
        <translation>Renaming progress</translation>
    </message>
    <message>
        <source>请稍候......</source>
        <translation>Please wait...</translation>
    </message>
    <message>
        <source>进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>处理总数：</source>
        <translation>Total:</translation>
    </message>
    <message>
        <source>已经处理：</source>
        <translation>Done:</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TRunController</name>
    <message>
        <source>操作已经完成，一共是%1个，其中成功%2个，忽略%3个，失败%4个。</source>
        <translation>Finished. Files: %1, done: %2, skipped: %3, failed: %4.</translation>
    </message>
    <message>
        <source>
此文件系统不能在不覆盖的情况下改名，每个新名称都先由占位文件保护：</source>
        <translation>
This file system cannot rename without replacing, so each new name was first reserved with a placeholder file: </translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>正在转换保存文件，请稍候......</source>
        <translation>Renaming, please wait...</translation>
    </message>
    <message>
        <source>正在准备改名，请稍候......</source>
        <translation>Preparing the new names, please wait...</translation>
    </message>
    <message>
        <source>正在撤销改名，请稍候......</source>
        <translation>Undoing the renames, please wait...</translation>
    </message>
    <message>
        <source>撤销已经完成，一共是%1个，其中成功%2个，失败%3个。</source>
        <translation>Undo finished. Files: %1, restored: %2, failed: %3.</translation>
    </message>
    <message>
        <source>已取消，一共是%1个，其中成功%2个，忽略%3个，失败%4个，未处理%5个。</source>
        <translation>Cancelled. Files: %1, done: %2, skipped: %3, failed: %4, not reached: %5.</translation>
    </message>
    <message>
        <source>其中附属文件%1个。</source>
        <translation> Companion files among them: %1.</translation>
    </message>
    <message>
        <source>已取消撤销，一共是%1个，其中成功%2个，失败%3个，未处理%4个。</source>
        <translation>Undo cancelled. Files: %1, restored: %2, failed: %3, not reached: %4.</translation>
    </message>
    <message>
        <source>其中%1个文件所在的存储设备已重新接入，按大小、时间和内容认出。</source>
        <translation> %1 of them were on a card or drive that was ejected and put back; they were recognised by their size, time and contents.</translation>
    </message>
</context>
<context>
    <name>TSelectOptionForm</name>
    <message>
        <source>添加文件选项</source>
        <translation>Add Folder</translation>
    </message>
    <message>
        <source>是否包含子目录（包含子目录，可能需要比较长的时间）</source>
        <translation>Include subfolders? (Subfolders can take a while.)</translation>
    </message>
    <message>
        <source>不包括</source>
        <translation>No</translation>
    </message>
    <message>
        <source>包含</source>
        <translation>Include</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TTemplateChoice</name>
    <message>
        <source>自定义…</source>
        <translation>Custom…</translation>
    </message>
</context>
<context>
    <name>TTemplateForm</name>
    <message>
        <source>年（四位）</source>
        <translation>Year (4 digits)</translation>
    </message>
    <message>
        <source>年（两位）</source>
        <translation>Year (2 digits)</translation>
    </message>
    <message>
        <source>月</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>日</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>时</source>
        <translation>Hour</translation>
    </message>
    <message>
        <source>分</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>Second</translation>
    </message>
    <message>
        <source>毫秒</source>
        <translation>Millisecond</translation>
    </message>
    <message>
        <source>原文件名</source>
        <translation>Original name</translation>
    </message>
    <message>
        <source>所在文件夹名</source>
        <translation>Folder name</translation>
    </message>
    <message>
        <source>相机厂商</source>
        <translation>Camera make</translation>
    </message>
    <message>
        <source>相机型号</source>
        <translation>Camera model</translation>
    </message>
    <message>
        <source>镜头</source>
        <translation>Lens</translation>
    </message>
    <message>
        <source>ISO感光度</source>
        <translation>ISO speed</translation>
    </message>
    <message>
        <source>按拍摄时间的序号</source>
        <translation>Number in shooting order</translation>
    </message>
    <message>
        <source>自定义文件名样式</source>
        <translation>Custom Name Format</translation>
    </message>
    <message>
        <source>字段写在大括号中，例如 {YYYY}{MM}{DD}_{name}；“/”建立文件夹</source>
        <translation>Fields go in braces, e.g. {YYYY}{MM}{DD}_{name}; a &quot;/&quot; makes a folder</translation>
    </message>
    <message>
        <source>文件名样式</source>
        <translation>Name format</translation>
    </message>
    <message>
        <source>插入字段</source>
        <translation>Insert Field</translation>
    </message>
    <message>
        <source>  例：%1</source>
        <translation>  e.g. %1</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>当前照片的新名称：%1</source>
        <translation>New name of the current photo: %1</translation>
    </message>
    <message>
        <source>列表中还没有照片</source>
        <translation>No photos in the list yet</translation>
    </message>
    <message>
        <source>文件名样式不能为空</source>
        <translation>The name format cannot be empty</translation>
    </message>
    <message>
        <source>第%1个字符处：没有字段 {%2}</source>
        <translation>At character %1: there is no field {%2}</translation>
    </message>
    <message>
        <source>第%1个字符处：“{”没有配对的“}”（大括号本身请写“{{”）</source>
        <translation>At character %1: &quot;{&quot; has no matching &quot;}&quot; (write &quot;{{&quot; for a brace itself)</translation>
    </message>
    <message>
        <source>第%1个字符处：“}”没有配对的“{”（大括号本身请写“}}”）</source>
        <translation>At character %1: &quot;}&quot; has no matching &quot;{&quot; (write &quot;}}&quot; for a brace itself)</translation>
    </message>
    <message>
        <source>第%1个字符处：没有修饰“%2”（可用 |lower 或 |upper）</source>
        <translation>At character %1: there is no modifier &quot;%2&quot; (use |lower or |upper)</translation>
    </message>
    <message>
        <source>第%1个字符处：字段 {%2} 不能指定位数（只有 {counter:N}，N 为1到9）</source>
        <translation>At character %1: field {%2} takes no width (only {counter:N} does, N from 1 to 9)</translation>
    </message>
    <message>
        <source>第%1个字符处：“%2”不能用在文件名或文件夹名中</source>
        <translation>At character %1: &quot;%2&quot; cannot be used in a file or folder name</translation>
    </message>
    <message>
        <source>第%1个字符处：“/”使文件夹名或文件名为空</source>
        <translation>At character %1: the &quot;/&quot; leaves a folder or file name empty</translation>
    </message>
</context>
<context>
    <name>TTimeShiftForm</name>
    <message>
        <source>（未记录相机）</source>
        <translation>(no camera recorded)</translation>
    </message>
    <message>
        <source>时间校正</source>
        <translation>Time shift</translation>
    </message>
    <message>
        <source>校正只用于生成新文件名，照片文件不变。格式：±[天 ]时:分[:秒]，例如 +01:00、-1 02:00:00。相机一行留空，则按“所有相机”一行校正。</source>
        <translation>The shift applies to the new names only; the photos themselves stay as they are. Format: ±[days ]hh:mm[:ss], such as +01:00 or -1 02:00:00. A camera left empty takes the shift of &quot;All cameras&quot;.</translation>
    </message>
    <message>
        <source>相机</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>照片数</source>
        <translation>Photos</translation>
    </message>
    <message>
        <source>所有相机</source>
        <translation>All cameras</translation>
    </message>
    <message>
        <source>按参考照片…</source>
        <translation>From Reference Photo…</translation>
    </message>
    <message>
        <source>参考照片：%1（%2）</source>
        <translation>Reference photo: %1 (%2)</translation>
    </message>
    <message>
        <source>在文件列表中选定一张有拍摄日期的照片，可按它的实际时间计算校正。</source>
        <translation>Select a photo with a date taken in the file list to compute the shift from its actual time.</translation>
    </message>
    <message>
        <source>按参考照片校正</source>
        <translation>Shift from Reference Photo</translation>
    </message>
    <message>
        <source>相机记录的时间：</source>
        <translation>Time recorded by the camera:</translation>
    </message>
    <message>
        <source>照片中的实际时间：</source>
        <translation>Actual time of the photo:</translation>
    </message>
    <message>
        <source>“%1”的时间校正“%2”无法识别，格式为 ±[天 ]时:分[:秒]。</source>
        <translation>The time shift &quot;%2&quot; of &quot;%1&quot; is not understood; the format is ±[days ]hh:mm[:ss].</translation>
    </message>
    <message>
        <source>各相机的时间校正</source>
        <translation>Clock correction per camera</translation>
    </message>
    <message>
        <source>参考照片：%1（未记录相机）</source>
        <translation>Reference photo: %1 (camera not recorded)</translation>
    </message>
</context>
<context>
    <name>TWaitingForm</name>
    <message>
        <source>请稍候</source>
        <translation>Please wait</translation>
    </message>
    <message>
        <source>正在获取文件夹文件列表，请稍候......</source>
        <translation>Listing the folder&apos;s files, please wait...</translation>
    </message>
    <message>
        <source>找到符合文件数量：</source>
        <translation>Files found:</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TWindowSettings</name>
    <message>
        <source>语言将在重新启动本软件后更改。</source>
        <translation>The language changes when Quillmark is started again.</translation>
    </message>
</context>
<context>
    <name>VersionTexts</name>
    <message>
        <source>版本 %1</source>
        <translation>Version %1</translation>
    </message>
</context>
</TS>
