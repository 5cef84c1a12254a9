// The two designed typefaces, "宋体" (a Song face) and "黑体" (a Hei face), and
// their stand-ins. The captions align by ASCII spaces half as wide as a
// Chinese character, so a stand-in must keep that ratio: fontconfig's own
// fallback (DejaVu) does not. installSubstitutes() runs before any widget.
#pragma once

#include "app/form/Layout.h"

#include <QFont>
#include <QString>
#include <QStringList>

namespace app::fonts {

inline const QString kSong = QString::fromUtf16(form::faceName(form::Face::Song).data(), 2);
inline const QString kHei = QString::fromUtf16(form::faceName(form::Face::Hei).data(), 2);

// Real faces first where a machine has them, then faces with half-width ASCII.
QStringList songSubstitutes();
QStringList heiSubstitutes();

void installSubstitutes();

// Regular (400) or bold (700), at a size in points of the design.
QFont song(double points, bool bold = false);
QFont hei(double points, bool bold = false);
// A font of the design: face, size and weight.
QFont font(const form::Font &font);

} // namespace app::fonts
