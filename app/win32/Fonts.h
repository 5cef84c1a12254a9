// The form's fonts as GDI fonts at one DPI: "宋体" or "黑体", GB2312
// character set, the designed points at that DPI, weight 400 or 700. The
// set owns what it made and makes each font once; a DPI change makes a new
// set, and the old one is let go once the controls use the new fonts.
#pragma once

#include "app/form/Layout.h"
#include "app/win32/Twips.h"

#include <windows.h>

#include <vector>

namespace win32 {

class FontSet
{
public:
    explicit FontSet(int dpi = twips::kDefaultDpi)
        : m_dpi(dpi)
    {}
    FontSet(FontSet &&other) noexcept;
    FontSet &operator=(FontSet &&other) noexcept;
    FontSet(const FontSet &) = delete;
    FontSet &operator=(const FontSet &) = delete;
    ~FontSet();

    int dpi() const { return m_dpi; }
    // Null only if GDI could not make it; the control then keeps the system font.
    HFONT font(const form::Font &font);

private:
    struct Entry
    {
        form::Font font;
        HFONT handle = nullptr;
    };
    void release();

    int m_dpi = twips::kDefaultDpi;
    std::vector<Entry> m_entries;
};

// LOGFONTW of a designed font at a DPI.
LOGFONTW logFont(const form::Font &font, int dpi);

} // namespace win32
