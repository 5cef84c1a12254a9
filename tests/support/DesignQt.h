// The design oracle (Design.h) in the Qt tests' terms: texts as QString,
// places in pixels at 96 dpi, font sizes in pixels, and the names of the
// controls shown in each state and met along each tab order. Derived from
// the oracle alone, never from the program's own layout.
#pragma once

#include "tests/support/Design.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <cmath>

namespace testsupport::design {

inline QString qs(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

inline QString qs(std::string_view name)
{
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// 15 twips to a pixel; every designed place is a whole number of pixels.
inline constexpr int kTwipsPerPixel = kTwipsPerInch / 96;

inline QRect pixels(Place p)
{
    return QRect(p.left / kTwipsPerPixel, p.top / kTwipsPerPixel, p.width / kTwipsPerPixel,
                 p.height / kTwipsPerPixel);
}

inline QSize form1ClientPixels()
{
    return pixels({0, 0, kForm1ClientWidth, kForm1ClientHeight}).size();
}

// A font's size in whole pixels at 96 dpi: 18 pt is 24 px, 14.25 pt 19 px.
inline int pixelSize(Font f)
{
    return int(std::lround(f.points * 96.0 / 72.0));
}

// Where the panel belongs beside Form1's outer rectangle, in whole pixels
// as the toolkit places it.
inline QRect dockedPanelPixels(const QRect &form1Outer)
{
    const Rect d = dockedPanel({double(form1Outer.x()), double(form1Outer.y()),
                                double(form1Outer.width()), double(form1Outer.height())});
    return QRect(int(std::lround(d.left)), int(std::lround(d.top)), int(std::lround(d.width)),
                 int(std::lround(d.height)));
}

inline const Control &control(std::string_view name)
{
    for (const Control &c : kControls)
        if (c.name == name)
            return c;
    return kControls.front(); // a name the design lacks is the test's own slip
}

// The controls shown in the entry or the result state, sorted by name.
inline QStringList shownIn(Shown state)
{
    QStringList names;
    for (const Control &c : kControls)
        if (state == Shown::Entry ? c.inEntryState() : c.inResultState())
            names << qs(c.name);
    names.sort();
    return names;
}

template <std::size_t N> QStringList names(const std::array<int, N> &places)
{
    QStringList out;
    for (int place : places)
        out << qs(kControls[std::size_t(place)].name);
    return out;
}

// What a screen reader should call a control: its caption, or for a text box
// its label's, without the colon and the spaces that align the captions.
inline QString accessibleName(const Control &c)
{
    const int place = int(&c - kControls.data());
    const Control &named = c.kind == Kind::TextBox ? kControls[std::size_t(kLabel1 + place)] : c;
    QString name = qs(named.caption);
    name.remove(u'：');
    name.remove(u' ');
    return name;
}

} // namespace testsupport::design
