# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# bash completion for the vellum tool: commands, each command's options, the
# values of --raw, and file names elsewhere.
_vellum() {
  local cur prev command options
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  if [ "$COMP_CWORD" -eq 1 ]; then
    mapfile -t COMPREPLY < <(compgen -W "info decode encode pack --help --version" -- "$cur")
    return
  fi
  command=${COMP_WORDS[1]}
  case $command in
    info) options="--json --max-input --help" ;;
    decode) options="-o --output --frame --all --size --fit --premultiplied --raw -j --jobs
                     --max-input --help" ;;
    encode) options="-o --output -q --quality --crf --preset --lossless --lossless-alpha
                     --chroma444 --rgb-planes --full-range --delay --colors --info --strip
                     --max-pixels --each -j --jobs --quiet --help" ;;
    pack) options="-o --output --size --frame --alpha --animated --chroma444 --full-range
                   --rgb-planes --colors --info --help" ;;
    *) return ;;
  esac
  case $prev in
    --raw)
      mapfile -t COMPREPLY < <(compgen -W "yuv rgb24 bgr24 rgba bgra rgba-premultiplied" -- "$cur")
      return
      ;;
    --quality | --delay | --size | --fit | --colors | --frame | --jobs | -j | --max-input)
      if [ "$command" != pack ] || [ "$prev" != --frame ]; then
        return
      fi
      ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  else
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}
complete -o filenames -F _vellum vellum
