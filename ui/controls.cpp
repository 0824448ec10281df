#include "ui/controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QPushButton>

namespace zanthe::ui {

namespace {

// Debian's fonts for the window's faces: Liberation Sans Narrow for the
// standard 8-point face (its widths break the two-line labels where the
// layout expects), Liberation Sans for "MS Sans Serif" and DejaVu Sans for
// the heavy "System" face of the buttons.
constexpr const char* kStandardFamily = "Liberation Sans Narrow";
constexpr double kStandardPoints = 8.0;
constexpr double kLargePoints = 9.75;

// Qt keeps each substitute once, however often it is inserted.
void RegisterSubstitutes() {
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    QFont::insertSubstitution("System", "DejaVu Sans");
}

QColor ToQColor(Rgb c) { return QColor(c.red, c.green, c.blue); }

void SetColour(QWidget& widget, QPalette::ColorRole role, Rgb colour) {
    QPalette palette = widget.palette();
    palette.setColor(role, ToQColor(colour));
    widget.setPalette(palette);
}

// Background and text colour of a label or check box, which fills its own
// background. The text takes the Text role, so that a label's border keeps
// the standard line colour whatever colour its text has.
void SetSurfaceColours(QWidget& widget, const ControlRow& row) {
    widget.setAutoFillBackground(true);
    widget.setBackgroundRole(QPalette::Window);
    widget.setForegroundRole(QPalette::Text);
    if (row.options & kFieldColours) {
        const QPalette desktop = QApplication::palette();
        QPalette palette = widget.palette();
        palette.setColor(QPalette::Window, desktop.color(QPalette::Base));
        palette.setColor(QPalette::Text, desktop.color(QPalette::Text));
        widget.setPalette(palette);
    }
    if (row.back) SetColour(widget, QPalette::Window, *row.back);
    if (row.fore) SetColour(widget, QPalette::Text, *row.fore);
}

// The check boxes are only as wide as their box, 13 pixels; the standard
// style draws a box of 14, which would lose its right edge.
class CheckBoxStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) return kBoxPixels;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    static constexpr int kBoxPixels = 13;
};

QStyle* CheckBoxStyleInstance() {
    static CheckBoxStyle* style = [] {
        auto* s = new CheckBoxStyle;
        s->setParent(qApp);
        return s;
    }();
    return style;
}

// The cell a control stands for, kept with the control by NameCell.
constexpr const char* kCellProperty = "cell";

// Gives a cell its accessible name for what it shows; Qt tells the
// accessibility bus of each change.
void UpdateCellName(QWidget& control, const QString& shown) {
    const QVariant cell = control.property(kCellProperty);
    if (!cell.isValid()) return;
    const QString name = cell.toString() + ": " + (shown.isEmpty() ? QString("empty") : shown);
    if (name != control.accessibleName()) control.setAccessibleName(name);
}

QRect Rectangle(const ControlRow& row) {
    return QRect(Pixels(row.left), Pixels(row.top), Pixels(row.width), Pixels(row.height));
}

// A label with a flat single-line border in the standard line colour. (A
// frame of QFrame's own would take the colour of the text.)
class BorderedLabel final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

QWidget* MakeLabel(QWidget& form, const ControlRow& row) {
    const QString text = QString::fromStdString(row.text);
    QLabel* label = row.options & kBorder ? new BorderedLabel(text, &form) : new QLabel(text, &form);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(row.options & kCentred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    if (row.options & kBorder) label->setContentsMargins(2, 1, 1, 1);
    SetSurfaceColours(*label, row);
    return label;
}

QWidget* MakeTextBox(QWidget& form, const ControlRow& row) {
    auto* box = new QLineEdit(QString::fromStdString(row.text), &form);
    if (row.options & kCentred) box->setAlignment(Qt::AlignCenter);
    box->setReadOnly(row.options & kReadOnly);
    if (row.back) SetColour(*box, QPalette::Base, *row.back);
    if (row.fore) SetColour(*box, QPalette::Text, *row.fore);
    return box;
}

QWidget* MakeCheckBox(QWidget& form, const ControlRow& row) {
    auto* box = new QCheckBox(QString::fromStdString(row.text), &form);
    box->setChecked(row.options & kChecked);
    box->setStyle(CheckBoxStyleInstance());
    SetSurfaceColours(*box, row);
    return box;
}

QWidget* MakeButton(QWidget& form, const ControlRow& row) {
    return new QPushButton(QString::fromStdString(row.text), &form);
}

// A line one pixel wide in the standard line colour, the text colour of
// the window.
QWidget* MakeLine(QWidget& form, const ControlRow& row) {
    auto* line = new QFrame(&form);
    line->setFrameShape(row.height == 0 ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    line->setGeometry(QRect(QPoint(Pixels(row.left), Pixels(row.top)),
                            QPoint(Pixels(row.left + row.width), Pixels(row.top + row.height))));
    return line;
}

}  // namespace

QFont FontOf(Face face) {
    RegisterSubstitutes();
    switch (face) {
        case Face::standard: {
            QFont font(kStandardFamily);
            font.setPointSizeF(kStandardPoints);
            return font;
        }
        case Face::system: {
            QFont font("System");
            font.setPointSizeF(kLargePoints);
            font.setWeight(QFont::Bold);
            return font;
        }
        case Face::msSansSerif:
        case Face::msSansSerifBold: {
            QFont font("MS Sans Serif");
            font.setPointSizeF(kLargePoints);
            font.setWeight(face == Face::msSansSerifBold ? QFont::Bold : QFont::Normal);
            return font;
        }
    }
    return {};
}

void SetUpForm(QWidget& form, const QString& title, int widthTwips, int heightTwips, Rgb back) {
    form.setWindowTitle(title);
    form.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    form.setFixedSize(Pixels(widthTwips), Pixels(heightTwips));
    form.setFont(FontOf(Face::standard));
    form.setAutoFillBackground(true);
    SetColour(form, QPalette::Window, back);
}

void CreateControl(QWidget& form, const ControlRow& row) {
    QWidget* control = nullptr;
    switch (row.kind) {
        case ControlKind::label:
            control = MakeLabel(form, row);
            break;
        case ControlKind::textBox:
            control = MakeTextBox(form, row);
            break;
        case ControlKind::checkBox:
            control = MakeCheckBox(form, row);
            break;
        case ControlKind::button:
            control = MakeButton(form, row);
            break;
        case ControlKind::line:
            control = MakeLine(form, row);
            break;
    }
    control->setObjectName(QString::fromStdString(row.name));
    if (row.kind != ControlKind::line) control->setGeometry(Rectangle(row));
    if (row.face != Face::standard) control->setFont(FontOf(row.face));
    if (row.options & kHidden) {
        control->setVisible(false);
        control->setEnabled(false);
    }
    if (row.kind == ControlKind::label || row.kind == ControlKind::line) control->lower();
}

std::string MemberName(const std::string& array, int k) { return array + "(" + std::to_string(k) + ")"; }

Label::Label(const QWidget& form, const std::string& name) : widget_(FindWidget<QLabel>(form, name)) {}
TextBox::TextBox(const QWidget& form, const std::string& name) : widget_(FindWidget<QLineEdit>(form, name)) {}
CheckBox::CheckBox(const QWidget& form, const std::string& name)
    : widget_(FindWidget<QCheckBox>(form, name)) {}
Button::Button(const QWidget& form, const std::string& name) : widget_(FindWidget<QPushButton>(form, name)) {}

void NameCell(QWidget& control, const QString& cell) {
    control.setProperty(kCellProperty, cell);
    if (auto* box = qobject_cast<QLineEdit*>(&control)) {
        UpdateCellName(*box, box->text());
        QObject::connect(box, &QLineEdit::textChanged, box,
                         [box](const QString& text) { UpdateCellName(*box, text); });
    } else if (auto* label = qobject_cast<QLabel*>(&control)) {
        UpdateCellName(*label, label->text());
    }
}

// A caption that stays the same is not set again: the stop time is written
// at every solution and changes once a second.
void Label::SetCaption(const QString& text) {
    if (widget_->text() == text) return;
    widget_->setText(text);
    UpdateCellName(*widget_, text);
}

QString TextBox::Text() const { return widget_->text(); }
// Setting a text box redraws it even when the text stays the same; the
// working display sets its boxes often enough for that to count.
void TextBox::SetText(const QString& text) {
    if (widget_->text() != text) widget_->setText(text);
}
void TextBox::SetBackColor(Rgb colour) { SetColour(*widget_, QPalette::Base, colour); }
void TextBox::SetForeColor(Rgb colour) { SetColour(*widget_, QPalette::Text, colour); }
void TextBox::SetReadOnly() { widget_->setReadOnly(true); }

int CheckBox::Value() const { return widget_->isChecked() ? 1 : 0; }
void CheckBox::Uncheck() { widget_->setChecked(false); }
void CheckBox::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }

void Button::SetVisible(bool visible) { widget_->setVisible(visible); }
void Button::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }
void Button::Move(int leftTwips, int topTwips) { widget_->move(Pixels(leftTwips), Pixels(topTwips)); }
void Button::OnClick(QObject& context, std::function<void()> handler) {
    QObject::connect(widget_, &QPushButton::clicked, &context, std::move(handler));
}

}  // namespace zanthe::ui
