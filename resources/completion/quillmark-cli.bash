# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for quillmark-cli: its options, the values of those that take words (date
# patterns, what to do without a date, date-folder layouts), folders for --copy-to, files for
# the journal and photos, videos and folders for the paths. Installed as
# /usr/share/bash-completion/completions/quillmark-cli, where bash-completion loads it on
# first use.

_quillmark_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # bash splits "--option=value" at "=": the option is then one or two words back.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    local options='--pattern --template --prefix --without-date --shift --copy-to --folders --companions
        --no-companions --recursive --hidden --no-videos --dry-run --json --journal --undo --help --version
        -p -c -r -n -h -V'
    local IFS=$' \t\n' words=
    case $prev in
        -p | --pattern)
            words='YYYYMMDD.HHMMSS YYYYMMDD_HHMMSS YYYYMMDD_HH YYYYMMDD.HH YYYYMMDD YYYYMM YYYY none' ;;
        --without-date)
            words='keep file-date name' ;;
        --folders)
            words='YYYY/MM YYYY/MM/DD YYYY/YYYY-MM-DD YYYY-MM YYYY/MM-DD' ;;
        --template | --prefix | --shift)
            COMPREPLY=()
            return ;;
        -c | --copy-to)
            compopt -o filenames 2>/dev/null
            IFS=$'\n'
            COMPREPLY=($(compgen -d -- "$cur"))
            return ;;
        --journal | --undo)
            compopt -o filenames 2>/dev/null
            IFS=$'\n'
            COMPREPLY=($(compgen -f -- "$cur"))
            return ;;
    esac
    if [[ -n $words ]]; then
        COMPREPLY=($(compgen -W "$words" -- "$cur"))
        return
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    compopt -o filenames 2>/dev/null
    IFS=$'\n'
    COMPREPLY=($(compgen -f -- "$cur"))
}

complete -F _quillmark_cli quillmark-cli
