// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToleranceSlider.h"

#include <algorithm>
#include <QAccessibleWidget>

namespace {

// The slider's value as the tolerance: the steps stay the slider's own.
class ToleranceAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit ToleranceAccessible(ToleranceSlider* slider)
        : QAccessibleWidget(slider, QAccessible::Slider)
    {}

    // QAccessibleWidget knows nothing of the value interface added here, so without this override
    // a screen reader could not reach the value.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast to the second base comes before the pointer becomes void*, since that base lies
        // at another address than this.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        // Whole numbers for reading out: slider value 355 is tolerance 35.5 and reads "36", while
        // currentValue() still gives 35.5.
        if (t == QAccessible::Value)
            return QString::number(qRound(tolerance()));
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return tolerance(); }
    void setCurrentValue(const QVariant& value) override
    {
        // valueOf() clamps, so a request for 140 sets the slider to 1000, its end.
        slider()->setValue(ToleranceSlider::valueOf(value.toDouble()));
    }
    QVariant maximumValue() const override { return 100.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override
    {
        // With the constructor's single step of 10 this is 1.0.
        return ToleranceSlider::toleranceOf(slider()->singleStep());
    }

private:
    ToleranceSlider* slider() const { return static_cast<ToleranceSlider*>(widget()); }
    double tolerance() const { return ToleranceSlider::toleranceOf(slider()->value()); }
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object)
{
    // Qt asks for each class name up the object's inheritance chain; null leaves other names and
    // factories their turn.
    if (className == QLatin1String(ToleranceSlider::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new ToleranceAccessible(static_cast<ToleranceSlider*>(object));
    return nullptr;
}

} // namespace

ToleranceSlider::ToleranceSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    // A static local, so the factory is installed once however many sliders are made.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
    setRange(0, kSteps);
    setSingleStep(kSteps / 100);
    setPageStep(kSteps / 10);
}

int ToleranceSlider::valueOf(double tolerance)
{
    // Clamped before scaling: 35.5 gives 355, and -3 gives 0.
    return qRound(std::clamp(tolerance, 0.0, 100.0) * kSteps / 100.0);
}
