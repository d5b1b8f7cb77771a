// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TAboutForm.h"

#include "ui/VersionTexts.h"
#include "ui/ContactInfo.h"
#include "ui/ReadableColours.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>
#include <QUrl>

namespace {

QFont PixelFont(const QString &family, int pixels, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

// Outside any namespace: the macro declares the resource initialiser of the global namespace.
static void InitViewsResources()
{
    // The resources live in a static library; without this call the linker may drop them.
    Q_INIT_RESOURCE(views);
}

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent)
{
    InitViewsResources();
    setWindowTitle(tr("关于本软件"));
    setFixedSize(360, 257);
    setFont(PixelFont(QStringLiteral("Tahoma"), 11));

    Bevel1 = new QFrame(this);
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(rect());

    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setGeometry(2, 2, 160, 214);
    Image1 = new QLabel(Panel1);
    Image1->setGeometry(0, 0, 160, 214);
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap(QStringLiteral(":/views/about.jpg")));

    // The light copy lies 2 pixels right and 1 below the dark one and shows as a highlight: white
    // in a light theme, a shade above the background in a dark one.
    const QFont title = PixelFont(QStringLiteral("Arial Black"), 21, true);
    Label2 = new QLabel(QStringLiteral("Quillmark"), this);
    Label2->setGeometry(202, 16, 124, 30);
    Label2->setFont(title);
    Label2->setForegroundRole(QPalette::Light);
    Label1 = new QLabel(QStringLiteral("Quillmark"), this);
    Label1->setGeometry(200, 15, 124, 30);
    Label1->setFont(title);
    Label1->setForegroundRole(QPalette::WindowText);

    lbVersion = new QLabel(this);
    lbVersion->setGeometry(220, 56, 72, 13);
    lbVersion->setFont(PixelFont(QStringLiteral("Tahoma"), 11, true));

    Label3 = new QLabel(tr("作者：Arvenhold"), this);
    Label3->setGeometry(221, 79, 72, 13);

    const QString email = QString::fromUtf8(MakerEmail);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(164, 107, 194, 110);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->document()->setDocumentMargin(1);
    // Inert as a label, but in the window's text colour: a disabled box would grey the text
    // out to well below a readable contrast.
    Memo1->setReadOnly(true);
    Memo1->setTextInteractionFlags(Qt::NoTextInteraction);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setBackgroundRole(QPalette::Window);
    Memo1->viewport()->setAutoFillBackground(false);
    QPalette memoColours = Memo1->palette();
    memoColours.setColor(QPalette::Text, memoColours.color(QPalette::WindowText));
    Memo1->setPalette(memoColours);
    Memo1->setAccessibleName(tr("说明"));
    // Paragraphs that the box wraps itself: the line breaking of Chinese text never starts a
    // line with "，", which hand-broken lines did once the font was not the one they were cut for.
    Memo1->setPlainText(
        QStringList{tr("欢迎你使用本软件，本软件根据照片和视频的拍摄日期，批量修改文件名，文件内容不变。"),
                    tr("本软件完全免费。你可以随意复制，传播给其他人。有什么意见或建议，欢迎与我联系！"),
                    tr("电子邮件：") + email + tr("，"), QString::fromUtf8(MakerMessenger)}
            .join(QLatin1Char('\n')));

    Bevel2 = new QFrame(this);
    Bevel2->setFrameShape(QFrame::HLine);
    Bevel2->setFrameShadow(QFrame::Sunken);
    Bevel2->setGeometry(3, 217, 354, 2);

    Label4 = new QLabel(tr("给作者发邮件："), this);
    Label4->setGeometry(6, 232, 84, 13);

    lbMailTo = new QLabel(email, this);
    lbMailTo->setGeometry(92, 232, 96, 12);
    QFont link = PixelFont(QStringLiteral("宋体"), 12);
    link.setUnderline(true);
    lbMailTo->setFont(link);
    // The theme's link colour, kept readable on the box's background.
    QPalette linkColours = lbMailTo->palette();
    linkColours.setColor(QPalette::WindowText,
                         ReadableOn(linkColours.color(QPalette::Link), linkColours.color(QPalette::Window)));
    lbMailTo->setPalette(linkColours);
    lbMailTo->setCursor(Qt::PointingHandCursor);
    lbMailTo->installEventFilter(this);

    btnClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), tr("知道了"), this);
    btnClose->setGeometry(281, 225, 75, 25);
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    FormCreate();
    // The labels size themselves to their texts, keeping their places: the fonts found here
    // may be wider than the ones the places were chosen for.
    for (QLabel *label : {lbVersion, Label3, Label4, lbMailTo})
        label->adjustSize();
}

void TAboutForm::FormCreate()
{
    lbVersion->setText(VersionLabel());
}

void TAboutForm::lbMailToClick()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + lbMailTo->text()));
}

bool TAboutForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lbMailTo && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        lbMailToClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
