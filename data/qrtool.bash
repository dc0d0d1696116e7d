# bash completion for qrtool

_qrtool() {
    local cur prev words cword
    _init_completion || return

    local commands="encode decode batch-generate batch-recognize history scan"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            encode | decode | batch-generate | batch-recognize | history | scan)
                command=${words[i]}
                break
                ;;
        esac
    done

    case $prev in
        --level)
            COMPREPLY=($(compgen -W "L M Q H" -- "$cur"))
            return
            ;;
        --engine)
            COMPREPLY=($(compgen -W "1 2" -- "$cur"))
            return
            ;;
        --type)
            COMPREPLY=($(compgen -W "bmp png jpg svg pdf utf8 utf8i" -- "$cur"))
            return
            ;;
        --format)
            COMPREPLY=($(compgen -W "bmp png jpg svg pdf" -- "$cur"))
            return
            ;;
        --page)
            COMPREPLY=($(compgen -W "symbol a4 letter" -- "$cur"))
            return
            ;;
        --sheet)
            COMPREPLY=($(compgen -W "A4 Letter" -- "$cur"))
            return
            ;;
        --caption-column)
            COMPREPLY=($(compgen -W "3 content" -- "$cur"))
            return
            ;;
        --bg)
            COMPREPLY=($(compgen -W "transparent" -- "$cur"))
            return
            ;;
        --encoding | --csv-encoding)
            COMPREPLY=($(compgen -W "utf-8 gb18030" -- "$cur"))
            return
            ;;
        --size | --logo-size | --search | --margin | --fg | --mm | --dpi | --caption | --grid | --symbol-mm | \
            --page-margin-mm | --gap-mm)
            return
            ;;
        -o | --csv)
            _filedir
            return
            ;;
        --logo)
            _filedir '@(jpg|jpeg|png|gif|bmp|tif|tiff|webp|JPG|JPEG|PNG|GIF|BMP|TIF|TIFF|WEBP)'
            return
            ;;
        --save-symbols)
            _filedir -d
            return
            ;;
        --camera)
            [[ $command == scan ]] &&
                COMPREPLY=($(compgen -W "$(qrtool scan --list 2>/dev/null | cut -f1)" -- "$cur"))
            return
            ;;
    esac

    local options
    case $command in
        "")
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--help -h --version -V --camera" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "$commands" -- "$cur"))
                _filedir '@(jpg|jpeg|png|gif|bmp|tif|tiff|webp|JPG|JPEG|PNG|GIF|BMP|TIF|TIFF|WEBP)'
            fi
            return
            ;;
        encode) options="--level --size --engine --type --format -o --matrix --margin --fg --bg --mm --dpi --caption --page --no-verify --help" ;;
        decode) options="--raw --json --clipboard --help" ;;
        batch-generate) options="--engine --logo --logo-size --no-header --encoding --format --size --level --margin --fg --bg --caption-column --sheet --grid --symbol-mm --page-margin-mm --gap-mm --no-cut-marks --no-verify --help" ;;
        batch-recognize) options="--csv --csv-encoding --json --save-symbols --engine --logo --logo-size --help" ;;
        history) options="--json --search --clear --help" ;;
        scan) options="--camera --once --json --list --help" ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    elif [[ $command != encode && $command != history && $command != scan ]]; then
        _filedir
    fi
} &&
    complete -F _qrtool qrtool
