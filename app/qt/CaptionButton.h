// A push button whose caption is centred and wraps onto further lines when
// it is wider than the button, as the narrow "软件使用说明" button needs (one
// character per line). QPushButton itself never wraps. text() stays the
// caption, so accessibility and tests see the real text.
#pragma once

#include <QPushButton>

namespace app {

class CaptionButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CaptionButton(const QString &caption, QWidget *parent = nullptr);

    // The rectangle the caption is laid out in, and the flags used.
    QRect captionRect() const;
    static constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextWordWrap;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace app
