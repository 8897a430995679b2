#!/usr/bin/env bash
# Links the faces that Wine draws the program's texts with to fonts that hold
# combining accents (DejaVu Sans) and Chinese, Japanese and Korean characters
# (WenQuanYi Zen Hei), so that names in those scripts show as glyphs, not
# boxes. Wine looks a missing character up in the faces linked to the one in
# use. Idempotent; run with WINEPREFIX set, after the prefix exists.
set -euo pipefail
key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
grep -q '^"Liberation Sans"=str(7):"DejaVuSans.ttf' "$WINEPREFIX/system.reg" 2>/dev/null && exit 0
links='DejaVuSans.ttf,DejaVu Sans\0wqy-zenhei.ttc,WenQuanYi Zen Hei'
for face in "Liberation Sans" "Liberation Serif" "Tahoma"; do
  wine reg add "$key" /v "$face" /t REG_MULTI_SZ /d "$links" /f >/dev/null 2>&1
done
wine reg add "$key" /v "DejaVu Sans" /t REG_MULTI_SZ /d 'wqy-zenhei.ttc,WenQuanYi Zen Hei' /f >/dev/null 2>&1
