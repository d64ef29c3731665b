#!/bin/bash
# Prepares pictures as parents really have them with a built barwiki and
# prints one table row per kind: files, pages written, regions kept, black
# share, time and peak memory of `barwiki --add`.
#
#   bench/real_pictures.sh BARWIKI [LABEL]
#
# The inputs come from Debian packages (Tux Paint's starters and templates,
# openclipart, a package's PDF manuals, the desktop's wallpapers), downloaded
# with apt-get and unpacked under /tmp/pages/, and from simulated scans and
# photos of printed pages made from them with ImageMagick: paper tone, uneven
# light, tilt, a shadowed edge or a white border, a table around the sheet,
# perspective, JPEG noise, and the 64 MP and 1200 dpi sizes. Everything is
# written under /tmp/pages/; the program runs from a copy of its own, whose
# library is the folder beside it.
set -euo pipefail

program=$(realpath "${1:?usage: real_pictures.sh BARWIKI [LABEL]}")
label=${2:-run}
top=/tmp/pages
root=$top/root
inputs=$top/in
here=$(dirname "$(realpath "$0")")

fetch() {
    mkdir -p "$top/debs" "$root"
    local pkg
    for pkg in tuxpaint-data openclipart-svg desktop-base asymptote-doc; do
        if ! ls "$top/debs/${pkg}"_*.deb >/dev/null 2>&1; then
            (cd "$top/debs" && apt-get download "$pkg" >/dev/null)
        fi
    done
    local deb
    for deb in "$top"/debs/*.deb; do
        [ -e "$root/.${deb##*/}" ] || { dpkg-deb -x "$deb" "$root" && touch "$root/.${deb##*/}"; }
    done
}

# A printed page: the drawing on white A4 at the given dots per inch.
printed() { # svg dpi out
    local w=$((827 * $2 / 100)) h=$((1169 * $2 / 100))
    convert -background white -density $(($2 / 2)) "$1" -flatten -resize "$((w * 85 / 100))x$((h * 85 / 100))" \
        -gravity center -extent "${w}x${h}" -colorspace gray "$3"
}

simulate() {
    local clip=$root/usr/share/openclipart/svg
    local tux=$root/usr/share/tuxpaint
    local s n=0
    mkdir -p "$inputs"/{lineart,cartoon,starter,manual,document,photo,wallpaper,scan,photo-page,big}
    local lineart="food/fries_bw food/burrito_bw_ganson food/crawfish1_bw_ganson food/pizza_pepperoni_bw
                   food/sandwich_one_bw_jean-vic_01 animals/mammals/elephant_outline_matthe_r"
    for s in $lineart; do
        cp -n "$clip/$s.svg" "$inputs/lineart/"
    done
    for s in animals/mammals/cartoon_cat_gerald_g._01 animals/mammals/housecats/kitten_gerald_g._01 \
             food/apple_bitten_dan_gerhard_01 animals/mammals/dog_on_leash_gerald_g._01 \
             animals/mammals/a_simple_pig_01 animals/mammals/bunny_01 animals/mammals/happy_monkey_benji_park_01 \
             animals/bugs/ladybug_01 animals/mammals/dolphin_01 food/watermelon_james_kilfige_01; do
        cp -n "$clip/$s.svg" "$inputs/cartoon/"
    done
    for s in frog.png chicken.png hat.png rocket.png tux_farmer.png elephant.svg manatee.svg car2.svg; do
        cp -n "$tux/starters/$s" "$inputs/starter/"
    done
    for s in asyRefCard CAD TeXShopAndAsymptote asy-latex; do
        cp -n "$root/usr/share/doc/asymptote/$s.pdf" "$inputs/manual/"
    done
    for s in sheep lighthouse jellyfish corn_maze sun_behind_clouds spiders_web; do
        cp -n "$tux/templates/$s.jpg" "$inputs/photo/"
    done
    for s in emerald-theme/wallpaper/contents/images/1920x1080.svg \
             homeworld-theme/wallpaper/contents/images/1920x1080.svg \
             lines-theme/wallpaper/contents/images/1920x1080.svg \
             moonlight-theme/wallpaper/contents/images/1920x1080.svg; do
        [ -e "$inputs/wallpaper/${s%%/*}.svg" ] || [ ! -e "$root/usr/share/desktop-base/$s" ] || cp "$root/usr/share/desktop-base/$s" "$inputs/wallpaper/${s%%/*}.svg"
    done

    # Documents of drawings and text together: a PDF of two cartoons around
    # the manual's reference card, and a TIFF of three pages as a scanner
    # saves a stack of sheets (a drawing, a blank sheet, a drawing).
    if [ ! -e "$inputs/document/mixed.pdf" ]; then
        rsvg-convert -f pdf -o "$top/a.pdf" "$clip/animals/mammals/cartoon_cat_gerald_g._01.svg"
        rsvg-convert -f pdf -o "$top/b.pdf" "$clip/food/crawfish1_bw_ganson.svg"
        pdfunite "$top/a.pdf" "$root/usr/share/doc/asymptote/asyRefCard.pdf" "$top/b.pdf" "$inputs/document/mixed.pdf"
        rm -f "$top/a.pdf" "$top/b.pdf"
    fi
    if [ ! -e "$inputs/document/pages.tif" ]; then
        rsvg-convert -w 1200 -b white -o "$top/a.png" "$clip/food/fries_bw.svg"
        rsvg-convert -w 1200 -b white -o "$top/b.png" "$clip/animals/mammals/bunny_01.svg"
        convert "$top/a.png" -size 1200x1600 xc:white "$top/b.png" -compress lzw "$inputs/document/pages.tif"
        rm -f "$top/a.png" "$top/b.png"
    fi

    # Scans at 300 dpi: paper tone and light falling off across the sheet,
    # a small tilt, then one of: the scanner's white border, the sheet's
    # shadowed edge, a dark lid; JPEG at the scanner's quality.
    for s in $lineart; do
        n=$((n + 1))
        local out=$inputs/scan/${s##*/}-scan.jpg
        [ -e "$out" ] && continue
        printed "$clip/$s.svg" 300 "$top/page.png"
        local edge
        case $((n % 3)) in
            0) edge=(-bordercolor white -border 60) ;;
            1) edge=(-bordercolor gray35 -border 25 -bordercolor gray85 -border 40) ;;
            2) edge=(-bordercolor gray20 -border 70) ;;
        esac
        convert "$top/page.png" \( -size 2480x3508 gradient:gray100-gray78 \) -compose multiply -composite \
            -compose over +level 6%,96% \
            -background white -rotate "$((n % 2 ? 2 : -3)).$n" "${edge[@]}" \
            -attenuate 0.4 +noise Gaussian -resize 2480x3508! -type Grayscale -quality 85 "$out"
    done

    # Photos of a printed page on a table: wood-like grain around the sheet,
    # the sheet seen at an angle, light from one side, a phone's JPEG.
    n=0
    for s in food/fries_bw food/crawfish1_bw_ganson animals/mammals/elephant_outline_matthe_r \
             animals/mammals/cartoon_cat_gerald_g._01; do
        n=$((n + 1))
        local out=$inputs/photo-page/${s##*/}-table.jpg
        [ -e "$out" ] && continue
        printed "$clip/$s.svg" 150 "$top/page.png"
        convert -size 1600x1200 xc:'#9a6a3a' -attenuate 3 +noise Gaussian -motion-blur 0x60+0 -blur 0x1 \
            "$top/table.png"
        convert "$top/page.png" -colorspace sRGB -fill '#fbf5e6' -tint 40 -alpha set -virtual-pixel transparent \
            -resize 1240x1754! -rotate -90 -extent 1754x1240 -distort Perspective \
            "0,0 $((230 + n * 20)),150  1754,0 1390,$((190 - n * 10))  1754,1240 1450,1040  0,1240 170,$((1010 + n * 15))" \
            -crop 1600x1200+0+0 +repage "$top/sheet.png"
        convert "$top/table.png" "$top/sheet.png" -composite \
            \( -size 1200x1600 gradient:gray100-gray55 -rotate 90 \) -compose multiply -composite -compose over \
            -resize 4000x3000! -attenuate 0.6 +noise Gaussian -quality 88 "$out"
    done

    # Very large: a 64 MP phone photo and a 1200 dpi A4 scan.
    [ -e "$inputs/big/phone-64mp.jpg" ] || convert "$tux/templates/lighthouse.jpg" -resize 9248x6936! \
        -attenuate 0.3 +noise Gaussian -quality 90 "$inputs/big/phone-64mp.jpg"
    # ImageMagick's pixel cache would need more than its policy allows for
    # the whole 1200 dpi sheet: it is made in four strips of grey, joined
    # and compressed by cjpeg.
    if [ ! -e "$inputs/big/scan-1200dpi.jpg" ]; then
        printed "$clip/food/pizza_pepperoni_bw.svg" 300 "$top/page.png"
        local strip
        for strip in 0 1 2 3; do
            convert "$top/page.png" -crop "2481x877+0+$((strip * 877))" +repage -resize 9921x3508! \
                +level 8%,93% -attenuate 0.3 +noise Gaussian -type Grayscale -depth 8 pgm:- | tail -c $((9921 * 3508))
        done > "$top/body.raw"
        { printf 'P5\n9921 14032\n255\n'; cat "$top/body.raw"; } | cjpeg -quality 85 > "$inputs/big/scan-1200dpi.jpg"
        rm -f "$top/body.raw"
    fi
    rm -f "$top/page.png" "$top/table.png" "$top/sheet.png"
}

fetch
simulate

run=$top/run-$label
rm -rf "$run"
mkdir -p "$run/home"
cp "$program" "$run/barwiki"
mkdir -p "$run/Obrazki"
results=$run/results.tsv
: > "$results"
for kind in lineart cartoon starter manual document photo wallpaper scan photo-page big; do
    for file in "$inputs/$kind"/*; do
        folder="$kind-$(basename "${file%.*}")"
        set +e
        HOME=$run/home QT_QPA_PLATFORM=offscreen /usr/bin/time -f '%e %M' -o "$run/time" \
            "$run/barwiki" --add "$folder" "$file" > "$run/out" 2>&1
        status=$?
        set -e
        read -r seconds kb < <(tail -1 "$run/time")
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$kind" "$(basename "$file")" "$status" "$seconds" "$kb" \
            "$run/Obrazki/$folder" "$(tr '\n\t' '  ' < "$run/out")" >> "$results"
    done
done
python3 "$here/real_pictures.py" "$results" "$label"
