#!/usr/bin/env bash
# quorvin-exe.sh CHECK ARGUMENT... — checks of the built quorvin.exe as a
# file, as Windows and a user's tools read it:
#
#   hardening EXE
#       the PE header keeps its protections: ASLR (DYNAMIC_BASE, with the
#       relocations that let Windows move it, and HIGH_ENTROPY_VA), NX_COMPAT
#       and TERMINAL_SERVER_AWARE;
#   build-paths EXE FOLDER...
#       no path of the machine that built it (the given folders, /root/,
#       /home/), in 8-bit or UTF-16 text: Qt for Windows would read qt.conf
#       and qtlogging.ini from such a folder on the user's machine;
#   resources SESSION PERESOURCES EXE VERSION-NUMBERS COPYRIGHT
#       under Wine, the manifest (Windows 10 and 11, Common Controls 6,
#       per-monitor v2 DPI awareness with the older per-monitor fallback,
#       long paths) and the version record Windows reads out of it;
#   notices EXE MAP LICENSES QT-PREFIX BUILD-DIR LICENSE
#       LICENSES.txt holds a notice for every library the linker's map shows
#       in the link and for every bundled library whose own text is found in
#       the exe, Quorvin's licence, and what the LGPL asks of a static Qt.
set -euo pipefail

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

objdump=x86_64-w64-mingw32-objdump

check_hardening() {
    local exe=$1 hex bit name missing=()
    hex=$($objdump -p "$exe" | awk '$1 == "DllCharacteristics" { print $2 }')
    [ -n "$hex" ] || fail "$objdump finds no DllCharacteristics in $exe"
    for bit in 0x0020:HIGH_ENTROPY_VA 0x0040:DYNAMIC_BASE 0x0100:NX_COMPAT 0x8000:TERMINAL_SERVER_AWARE; do
        name=${bit#*:}
        if (((16#$hex & ${bit%%:*}) == 0)); then
            missing+=("$name")
        else
            echo "$name"
        fi
    done
    [ ${#missing[@]} -eq 0 ] || fail "DllCharacteristics is 0x$hex, without ${missing[*]}"
    # DYNAMIC_BASE without relocations leaves Windows nothing to move by.
    $objdump -h "$exe" | awk '{ print $2 }' | grep -qx '\.reloc' ||
        fail "$exe has no .reloc section, so Windows cannot move it"
    echo "relocations (.reloc) for ASLR"
    if (((16#$hex & 0x4000) != 0)); then
        echo "GUARD_CF, though mingw-w64's GCC 12 was not known to emit it: say so in the README"
    fi
}

check_build_paths() {
    local exe=$1 folder found
    shift
    local folders=("$@" /root/ /home/)
    for folder in "${folders[@]}"; do
        found=$( (strings -a -n 6 "$exe"; strings -a -n 6 -e l "$exe") | grep -F -- "$folder" | head -n 3) || true
        [ -z "$found" ] || fail "$exe holds the build machine's path $folder: $found"
        echo "no $folder"
    done
}

check_resources() {
    local session=$1 peresources=$2 exe=$3 numbers=$4 copyright=$5 here out manifest
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    out=$("$here/../../cmake/wine-run.sh" "$session" "$peresources" "Z:$exe" | tr -d '\r') ||
        fail "peresources could not read $exe"
    # The manifest on one line, blanks between attributes as one blank.
    manifest=$(sed -n '/^manifest /,/^fixed /p' <<<"$out" | tr '\n' ' ' | tr -s ' \t' ' ')
    [ -n "$manifest" ] || fail "$exe has no manifest (resource 1 of type RT_MANIFEST)"
    local part
    while IFS='|' read -r what part; do
        [[ $manifest == *"$part"* ]] || fail "the manifest lacks $what: $part"
        echo "manifest: $what"
    done <<LIST
Windows 10 and 11|<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>
Common Controls 6|name="Microsoft.Windows.Common-Controls" version="6.0.0.0"
per-monitor v2 DPI awareness|>PerMonitorV2</dpiAwareness>
per-monitor DPI awareness for older Windows|>true/pm</dpiAware>
long paths|>true</longPathAware>
its version|name="Orrinvale.Quorvin" version="$numbers"
LIST
    local expected
    for expected in "fixed $numbers" "FileDescription=Quorvin" "LegalCopyright=$copyright" "CompanyName=Orrinvale"; do
        grep -qxF "$expected" <<<"$out" || fail "the version record lacks \"$expected\"; it reads: $(grep -v '^manifest' <<<"$out")"
        echo "version record: $expected"
    done
}

# has_heading TITLE — LICENSES.txt (in $text) has a section of that title.
has_heading() {
    grep -qxE "[0-9]+\. $(sed 's/[][\.*^$()+?{}|]/\\&/g' <<<"$1")" <<<"$text"
}

# The notice a library of the link needs, by where it lies: the section of
# LICENSES.txt that must be there.
notice_for() {
    local path=$1
    case $path in
    "$build_dir"/*) echo "Quorvin" ;;
    "$qt_prefix"/lib/libQt6BundledZLIB.a) echo "Data Compression Library (zlib)" ;;
    "$qt_prefix"/lib/libQt6BundledLibpng.a) echo "LibPNG" ;;
    "$qt_prefix"/lib/libQt6BundledPcre2.a) echo "PCRE2" ;;
    "$qt_prefix"/lib/libQt6BundledHarfbuzz.a) echo "HarfBuzz-NG" ;;
    "$qt_prefix"/lib/libQt6BundledFreetype.a) echo "Freetype 2" ;;
    "$qt_prefix"/*) echo "Qt" ;;
    /usr/x86_64-w64-mingw32/lib/libwinpthread.a | /usr/x86_64-w64-mingw32/lib/libpthread.a) echo "winpthreads" ;;
    /usr/x86_64-w64-mingw32/lib/*) echo "The mingw-w64 runtime" ;;
    /usr/lib/gcc/x86_64-w64-mingw32/*) echo "GCC's runtime libraries" ;;
    *) return 1 ;;
    esac
}

check_notices() {
    local exe=$1 map=$2 licences=$3 licence=$6
    qt_prefix=$(readlink -f "$4")
    build_dir=$(readlink -f "$5")
    local notices=$qt_prefix/share/quorvin-notices
    [ -s "$licences" ] || fail "there is no $licences"
    [ "$(head -c 3 "$licences" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
        fail "$licences does not begin with UTF-8's byte order mark, which the installer's licence page reads it by"
    text=$(tail -c +4 "$licences" | tr -d '\r')

    local own
    own=$(cat "$licence") && [ -n "$own" ] || fail "cannot read Quorvin's licence from $licence"
    [[ $text == *"$own"* ]] || fail "$licences does not hold Quorvin's LICENSE as it is"
    echo "Quorvin's own licence"

    # What the LGPL asks of a program that links Qt statically: that it says
    # so, where Qt's source is, how to relink, and the licence texts.
    local debian_version part
    debian_version=$(sed -n '1s/.*qt6-base //p' "$notices/qt.txt")
    [ -n "$debian_version" ] || fail "$notices/qt.txt names no qt6-base source version"
    # The sentences as wrapped lines read as one.
    local flat
    flat=$(tr '\n' ' ' <<<"$text" | tr -s ' ')
    for part in "Qt is used under the GNU Lesser General Public License version 3" \
        "Debian's qt6-base source package, version $debian_version" "apt-get source qt6-base=$debian_version" \
        "Quorvin's own source code is public" "QUORVIN_QT_WINDOWS" \
        "GNU LESSER GENERAL PUBLIC LICENSE Version 3, 29 June 2007" \
        "GNU GENERAL PUBLIC LICENSE Version 3, 29 June 2007"; do
        [[ $flat == *"$part"* ]] || fail "$licences lacks: $part"
    done
    echo "Qt under the LGPL-3.0: its source ($debian_version), relinking, the LGPL and GPL texts"

    # Every library the linker took something from, by the map's list of
    # archive members and its LOAD lines of object files.
    local libraries library notice missing=()
    libraries=$(
        sed -n '/^Archive member included/,/^Discarded input sections/s/^\([^ ].*\.a\)(.*/\1/p' "$map"
        sed -n 's/^LOAD \(.*\.o\(bj\)\?\)$/\1/p' "$map"
    )
    [ -n "$libraries" ] || fail "$map lists nothing linked"
    declare -A needed=()
    while IFS= read -r library; do
        library=$(cd "$build_dir" && readlink -f "$library")
        notice=$(notice_for "$library") || fail "no notice is known for $library, which is linked into quorvin.exe"
        needed[$notice]+=" $(basename "$library")"
    done < <(sort -u <<<"$libraries")
    for notice in "${!needed[@]}"; do
        has_heading "$notice" || missing+=("\"$notice\" (for$(tr ' ' '\n' <<<"${needed[$notice]}" | sort -u | head -n 5 | tr '\n' ' ')...)")
    done
    [ ${#missing[@]} -eq 0 ] || fail "LICENSES.txt has no section ${missing[*]}"
    echo "a notice for each of the $(sort -u <<<"$libraries" | wc -l) libraries and objects linked: ${!needed[*]}"

    # Bundled code compiled into Qt's own libraries: the objects the link
    # took from them, and the attribution entries Qt's build found in each.
    local names
    names=$(
        sed -n '/^Archive member included/,/^Discarded input sections/s/^\([^ ].*\.a\)(\(.*\))$/\1\t\2/p' "$map" |
            while IFS=$'\t' read -r library member; do
                library=$(cd "$build_dir" && readlink -f "$library")
                if [[ $library == "$qt_prefix"/* ]]; then
                    printf '%s\t%s\n' "${library#"$qt_prefix"/}" "$member"
                fi
            done | sort -u |
            awk -F'\t' 'NR == FNR { linked[$1 "\t" $2] = 1; next }
                { n = split($2, parts, "/"); if (linked[$1 "\t" parts[n]] && $4 != "") print $4 }' - "$notices/objects.tsv" |
            tr ',' '\n' | sort -u |
            perl -MJSON::PP -e 'open my $j, "<", shift or die; local $/; my %name = map { $_->{Id} => $_->{Name} }
                @{ decode_json(<$j>) }; $/ = "\n"; while (<STDIN>) { chomp; print "$name{$_}\n" if $name{$_} }' \
                "$notices/attribution.json"
    )
    while IFS= read -r notice; do
        [ -n "$notice" ] || continue
        has_heading "$notice" || missing+=("\"$notice\"")
    done <<<"$names"
    [ ${#missing[@]} -eq 0 ] || fail "LICENSES.txt has no section ${missing[*]}, though the link took in code of it"
    echo "a notice for each part bundled into Qt's libraries that was linked: $(tr '\n' ';' <<<"$names")"

    # What the exe itself shows of bundled libraries, whatever the map says:
    # a text of the library's own (text:), or the constants a hash function
    # is made of (u32:, u64:, as the machine stores them; of SHA-3's round
    # constants those too large for an instruction's own operand).
    local strings_of_exe signature found_any=0
    strings_of_exe=$(strings -a -n 6 "$exe")
    while IFS=$'\t' read -r signature notice; do
        case $signature in
        text:*) grep -qE -- "${signature#text:}" <<<"$strings_of_exe" || continue ;;
        u32:* | u64:*)
            perl -e 'my ($kind, $list) = split /:/, shift, 2; open my $f, "<:raw", shift or exit 2;
                local $/; my $d = <$f>;
                for (split /,/, $list) { exit 1 if index($d, $kind eq "u64" ? pack("Q<", hex) : pack("V", hex)) < 0 }' \
                "$signature" "$exe" || continue
            ;;
        esac
        has_heading "$notice" ||
            fail "quorvin.exe holds ${signature%%:*} of \"$notice\" (${signature:0:60}), but LICENSES.txt has no such section"
        echo "found in the exe, and noticed: $notice"
        found_any=1
    done <<SIGNATURES
text:(de|in)flate 1\.[0-9.]+ Copyright	Data Compression Library (zlib)
text:libpng version 1\.[0-9.]+	LibPNG
text:^quantifier does not follow a repeatable item$	PCRE2
text:^HB_OPTIONS$	HarfBuzz-NG
text:^pshinter$	Freetype 2
u64:800000000000808A,8000000080008000,8000000080008081,8000000000008009,800000000000008B,8000000000008089,\
8000000000008003,8000000000008002,8000000000000080,800000008000000A,8000000000008080,8000000080008008	Secure Hash Algorithm SHA-3 - Keccak
u64:428a2f98d728ae22,7137449123ef65cd,b5c0fbcfec4d3b2f,e9b5dba58189dbbc	Secure Hash Algorithms SHA-384 and SHA-512
u32:5a827999,6ed9eba1,8f1bbcdc,ca62c1d6	Secure Hash Algorithm SHA-1
u32:d76aa478,e8c7b756,242070db,c1bdceee	MD5
SIGNATURES
    [ "$found_any" -eq 1 ] || fail "no bundled library's own text or constants found in quorvin.exe: are the signatures out of date?"
    # The version a library gives of itself is the one its notice names.
    local found
    found=$(grep -oE -m 1 ' inflate 1\.[0-9.]+[0-9]' <<<"$strings_of_exe" | sed 's/ inflate //') || true
    if [ -n "$found" ]; then
        awk -v v="Version: $found" '/^[0-9]+\. Data Compression Library \(zlib\)$/ { s = 1 } s && $0 == v { ok = 1 }
            s && /^[0-9]+\. / && !/zlib/ { s = 0 } END { exit !ok }' <<<"$text" ||
            fail "quorvin.exe holds zlib $found, but its notice names another version"
        echo "zlib $found in the exe and in its notice"
    fi

    # Qt's copy of the shared MIME database is GPL-2.0-or-later; Qt for
    # Windows is built without it.
    if $objdump -h "$exe" | awk '{ print $2 }' | grep -qx '\.qtmimed'; then
        fail "quorvin.exe carries Qt's shared MIME database (.qtmimed, GPL-2.0-or-later)"
    fi
    echo "no shared MIME database (.qtmimed)"
}

case ${1-} in
hardening) shift; check_hardening "$@" ;;
build-paths) shift; check_build_paths "$@" ;;
resources) shift; check_resources "$@" ;;
notices) shift; check_notices "$@" ;;
*) fail "usage: quorvin-exe.sh hardening|build-paths|resources|notices ARGUMENT..." ;;
esac
