/*
 * Holds three widgets: a label that fits its caption to a place, a picture drawn scaled and
 * centred, and a button pressed by Return or keypad Enter. A label's caption is fitted in one of
 * two ways. In one, it is cut short with an ellipsis and the full caption goes into a tooltip. In
 * the other, the label widens into its parent and shrinks the font. Both set_place and set_caption
 * rerun the fit, so whichever of them is called last decides the result.
 */
#include "widgets.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace fernwick::platform::ui {
namespace {

// The smallest point size a count steps down to; below it text stops being read.
constexpr double kSmallestPointSize = 6;
constexpr double kPointSizeStep = 0.5;

int text_width(const QFont& font, const QString& text)
{
    // One pixel more: the advance is rounded, the glyphs' edges are not.
    return QFontMetrics(font).horizontalAdvance(text) + 1;
}

} // namespace

void ClickableLabel::set_place(const QRect& place)
{
    place_ = place;
    fit_caption();
}

void ClickableLabel::set_caption(const QString& caption)
{
    caption_ = caption;
    fit_caption();
}

void ClickableLabel::fit_caption()
{
    if (fit_ == CaptionFit::widen) {
        widen_or_shrink();
        return;
    }
    setGeometry(place_);
    // Qt elides between whole characters, so no double-byte character is halved.
    const QString shown = fontMetrics().elidedText(caption_, Qt::ElideRight, place_.width());
    setText(shown);
    // The tooltip carries the full caption only when eliding cut something off.
    setToolTip(shown == caption_ ? QString() : caption_);
}

void ClickableLabel::widen_or_shrink()
{
    // Starting from the window's font each time keeps a shrink made for an earlier, longer caption
    // from carrying over.
    setFont(QFont()); // back to the window's font
    QFont font = this->font();
    // The room is the wider of the place and the parent's width right of the place's left edge;
    // with left 20, width 100 and a parent 300 wide, it is 280.
    const int room = parentWidget() ? std::max(place_.width(), parentWidget()->width() - place_.left()) : place_.width();
    // This steps down half a point at a time, but never below 6 points: a 9-point font tries 8.5,
    // 8 and so on, and stops at 6 even if the text still overflows.
    while (text_width(font, caption_) > room && font.pointSizeF() - kPointSizeStep >= kSmallestPointSize)
        font.setPointSizeF(font.pointSizeF() - kPointSizeStep);
    setFont(font);
    // The label is never narrower than its place nor wider than the room: text 150 wide gives 150,
    // and text 60 wide gives 100.
    const int width = std::clamp(text_width(font, caption_), place_.width(), room);
    setGeometry(place_.left(), place_.top(), width, place_.height());
    setText(caption_);
}

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && on_left_click)
        on_left_click();
    // The press still reaches QLabel after the callback runs.
    QLabel::mousePressEvent(event);
}

void PictureWidget::set_pixmap(QPixmap pixmap)
{
    pixmap_ = std::move(pixmap);
    update();
}

void PictureWidget::paintEvent(QPaintEvent*)
{
    if (pixmap_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fitted = pixmap_.size().scaled(size(), Qt::KeepAspectRatio);
    // A 200×100 pixmap in a 100×100 widget fits as 100×50 and is drawn from y 25.
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.drawPixmap(target, pixmap_);
}

void PictureWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && on_left_click)
        on_left_click();
    QWidget::mousePressEvent(event);
}

PushButton::PushButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setAutoDefault(false);
}

void PushButton::look_like_link()
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QPalette link_colours = palette();
    link_colours.setColor(QPalette::ButtonText, link_colours.color(QPalette::Link));
    setPalette(link_colours);
}

void PushButton::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad modifier is masked out so that keypad Enter counts. Any other modifier, or an
    // auto-repeat from a held key, falls through to QPushButton.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !event->isAutoRepeat()) {
        click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace fernwick::platform::ui
