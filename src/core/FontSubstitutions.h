#pragma once

// Maps the Chinese face names that settings and users know ("宋体", "楷体", "黑体") to the
// installed CJK fonts, so that every drawing target finds them. Each program calls it once at
// start-up, before anything measures or draws text.
void installFontSubstitutions();
