#!/bin/sh
# check_docs.sh ROOT: the README and the pages of docs/ as a reader's viewer shows them.
# - Every code fence (a line of ``` or ~~~) is closed: an open one shows the rest of the page
#   as code, its headings and links with it.
# - Every link to a page of the checkout lands on a file that is there, and one with a
#   "#heading" part on a heading of that page (outside code), named as the viewers name it:
#   lower case, spaces to '-', other punctuation dropped.
# Each fault is one line "PAGE:LINE: ..." on stderr; the exit code is 1 when there is any.
set -eu
root=${1:?usage: check_docs.sh ROOT}
cd "$root"
pages="README.md $(ls docs/*.md)"
# shellcheck disable=SC2086
awk '
function slug(text,    s) {
    s = tolower(text)
    gsub(/[^a-z0-9 _-]/, "", s)
    gsub(/ /, "-", s)
    return s
}
# The page a link names, relative to the root: the linking page'"'"'s folder joined with the
# target, "folder/../" taken out.
function resolve(page, target,    dir, path) {
    dir = page
    if (sub(/\/[^\/]*$/, "", dir) == 0) dir = ""
    path = (dir == "" ? "" : dir "/") target
    while (sub(/[^\/]+\/\.\.\//, "", path)) {}
    sub(/^\.\//, "", path)
    return path
}
FNR == 1 { fence[FILENAME] = 0 }
/^[ \t]*(```|~~~)/ {
    if (fence[FILENAME]) fence[FILENAME] = 0
    else { fence[FILENAME] = 1; opened[FILENAME] = FNR }
    next
}
fence[FILENAME] { next }
/^#+ / {
    heading = $0
    sub(/^#+ +/, "", heading)
    anchors[FILENAME "#" slug(heading)] = 1
}
{
    line = $0
    while (match(line, /\]\([^) ]+\)/)) {
        target = substr(line, RSTART + 2, RLENGTH - 3)
        line = substr(line, RSTART + RLENGTH)
        if (target ~ /^[a-z]+:/) continue
        n++
        linkPage[n] = FILENAME; linkLine[n] = FNR; linkTarget[n] = target
    }
}
END {
    bad = 0
    for (page in fence)
        if (fence[page]) { printf "%s:%d: a code fence opened here is never closed\n", page, opened[page] > "/dev/stderr"; bad = 1 }
    for (i = 1; i <= n; i++) {
        target = linkTarget[i]
        file = target; anchor = ""
        if (index(target, "#")) { file = substr(target, 1, index(target, "#") - 1); anchor = substr(target, index(target, "#") + 1) }
        path = file == "" ? linkPage[i] : resolve(linkPage[i], file)
        if (system("test -e \"" path "\"") != 0) {
            printf "%s:%d: the link %s names %s, which is not there\n", linkPage[i], linkLine[i], target, path > "/dev/stderr"
            bad = 1
        } else if (anchor != "" && path ~ /\.md$/ && !((path "#" anchor) in anchors)) {
            printf "%s:%d: the link %s names no heading of %s\n", linkPage[i], linkLine[i], target, path > "/dev/stderr"
            bad = 1
        }
    }
    printf "%d pages, %d links checked\n", length(fence), n
    exit bad
}' $pages
