#!/bin/sh
# What starting Korvane needs of the session. Sourced by run.sh and
# simulated.sh.

# Ends the script with a message unless Qt will find somewhere to show
# Korvane's window: an X display (xcb), a Wayland display, or a platform
# named in QT_QPA_PLATFORM that needs neither (offscreen, minimal, vnc,
# linuxfb, eglfs ...). Qt itself would abort with a core dump.
korvane_need_session() {
    if korvane_has_session; then
        return 0
    fi
    cat >&2 <<'EOF'
Korvane needs a graphical session to show its window, and this one has none
(neither DISPLAY nor WAYLAND_DISPLAY is set). Start it from a desktop
session, or through ssh -X, or give Qt a platform that needs no display,
for example QT_QPA_PLATFORM=offscreen (nothing is shown then).
scripts/test.sh builds and runs every test without a display.
EOF
    exit 1
}

korvane_has_session() {
    # QT_QPA_PLATFORM may list platforms to try in turn ("wayland;xcb").
    platforms="${QT_QPA_PLATFORM:-}"
    if [ -z "$platforms" ]; then
        [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]
        return
    fi
    old_ifs="$IFS"
    IFS=';'
    for platform in $platforms; do
        # Options follow the name after a colon ("xcb:nomitshm").
        case "${platform%%:*}" in
        xcb)
            if [ -n "${DISPLAY:-}" ]; then
                IFS="$old_ifs"
                return 0
            fi ;;
        wayland*)
            # Without WAYLAND_DISPLAY the client library tries "wayland-0".
            if [ -n "${WAYLAND_DISPLAY:-}" ] || [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/wayland-0" ]; then
                IFS="$old_ifs"
                return 0
            fi ;;
        '')
            ;;
        *)
            IFS="$old_ifs"
            return 0 ;;
        esac
    done
    IFS="$old_ifs"
    return 1
}
