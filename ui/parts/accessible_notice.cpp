/*
 * Gives chosen windows the notification role through an accessibility factory that looks for a
 * dynamic property: marking sets the property, the factory reads it when Qt builds the window's
 * accessible object, and announcing sends events for that window.
 */
#include "ui/parts/accessible_notice.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace ringlova {
namespace {

constexpr char kNotificationProperty[] = "ringlovaNotification";

QAccessibleInterface* NotificationInterface(const QString& /*className*/, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->isWindow() && widget->property(kNotificationProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::Notification);
    // Null leaves the object to other factories and Qt's own default.
    return nullptr;
}

}  // namespace

void MarkAsNotification(QWidget& window) {
    // A static's initialiser runs once, so marking several windows installs one factory.
    static const bool installed = [] {
        QAccessible::installFactory(NotificationInterface);
        return true;
    }();
    (void)installed;
    window.setProperty(kNotificationProperty, true);
}

void AnnounceNotification(QWidget& window, bool wasInSight) {
    if (wasInSight) {
        QAccessibleEvent shown(&window, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
    QAccessibleEvent alert(&window, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

}  // namespace ringlova
