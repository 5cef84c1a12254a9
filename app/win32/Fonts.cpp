#include "app/win32/Fonts.h"

#include "app/win32/Twips.h"
#include "app/win32/WideText.h"

#include <utility>

namespace win32 {

LOGFONTW logFont(const form::Font &font, int dpi)
{
    LOGFONTW lf{};
    lf.lfHeight = twips::fontHeight(font.points, dpi);
    lf.lfWeight = font.weight;
    lf.lfCharSet = form::kGb2312Charset;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    const std::wstring face = toWide(form::faceName(font.face));
    face.copy(lf.lfFaceName, LF_FACESIZE - 1);
    return lf;
}

FontSet::FontSet(FontSet &&other) noexcept
    : m_dpi(other.m_dpi)
    , m_entries(std::exchange(other.m_entries, {}))
{}

FontSet &FontSet::operator=(FontSet &&other) noexcept
{
    if (this != &other) {
        release();
        m_dpi = other.m_dpi;
        m_entries = std::exchange(other.m_entries, {});
    }
    return *this;
}

FontSet::~FontSet()
{
    release();
}

void FontSet::release()
{
    for (const Entry &e : m_entries)
        if (e.handle)
            DeleteObject(e.handle);
    m_entries.clear();
}

HFONT FontSet::font(const form::Font &font)
{
    for (const Entry &e : m_entries)
        if (e.font == font)
            return e.handle;
    const LOGFONTW lf = logFont(font, m_dpi);
    HFONT handle = CreateFontW(lf.lfHeight, 0, 0, 0, lf.lfWeight, FALSE, FALSE, FALSE, lf.lfCharSet,
                               lf.lfOutPrecision, lf.lfClipPrecision, lf.lfQuality,
                               lf.lfPitchAndFamily, lf.lfFaceName);
    m_entries.push_back({font, handle});
    return handle;
}

} // namespace win32
