#include "app/qt/Fonts.h"

#include "app/qt/Twips.h"

#include <cmath>

namespace app::fonts {

QStringList songSubstitutes()
{
    return {QStringLiteral("SimSun"),           QStringLiteral("NSimSun"),
            QStringLiteral("AR PL UMing CN"),   QStringLiteral("AR PL UMing TW"),
            QStringLiteral("AR PL SungtiL GB"), QStringLiteral("Noto Serif CJK SC")};
}

QStringList heiSubstitutes()
{
    return {QStringLiteral("SimHei"), QStringLiteral("WenQuanYi Zen Hei Mono"),
            QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("WenQuanYi Zen Hei"),
            QStringLiteral("Noto Sans CJK SC")};
}

void installSubstitutes()
{
    QFont::insertSubstitutions(kSong, songSubstitutes());
    QFont::insertSubstitutions(QStringLiteral("SimSun"), songSubstitutes().mid(1));
    QFont::insertSubstitutions(kHei, heiSubstitutes());
    QFont::insertSubstitutions(QStringLiteral("SimHei"), heiSubstitutes().mid(1));
}

namespace {

QFont make(const QString &family, QFont::StyleHint hint, double points, bool bold)
{
    QFont f(family);
    f.setStyleHint(hint);
    // Sized in pixels of the design (points at 96 dpi) so text keeps its
    // place in the boxes whatever DPI the display reports.
    f.setPixelSize(int(std::lround(twips::pointsToPixels(points))));
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    return f;
}

} // namespace

QFont song(double points, bool bold)
{
    return make(kSong, QFont::Serif, points, bold);
}
QFont hei(double points, bool bold)
{
    return make(kHei, QFont::SansSerif, points, bold);
}
QFont font(const form::Font &f)
{
    const bool bold = f.weight >= 700;
    return f.face == form::Face::Song ? song(f.points, bold) : hei(f.points, bold);
}

} // namespace app::fonts
