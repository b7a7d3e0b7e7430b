#pragma once

// The Chinese face names that settings and users know ("宋体", "楷体", "黑体") mapped to the
// installed CJK fonts, so that every drawing target finds them. Called once at start-up by each
// program before anything measures or draws text.
void installFontSubstitutions();
