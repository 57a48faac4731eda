/*
 * Shows incoming calls as desktop notifications over D-Bus, without blocking. The first calls wait
 * in a queue until the server has said whether it reads markup in the body; later ones go out
 * directly. The reply to Notify gives an id, under which the call is kept in shown_, so that a
 * button press can be traced back to its number and name; the closing signal drops it again.
 * Replies and signals arrive through the event loop.
 */
#include "ui/parts/desktop_notifier.h"

#include "core/call_pipeline.h"
#include "namebase/block_caller.h"
#include "ui/parts/error_handler.h"
#include "ui/text.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace ringlova {

namespace {
constexpr const char* kInterface = "org.freedesktop.Notifications";
// These keys go out with Notify and come back in ActionInvoked, which compares against them.
const QString kBlockAction = QStringLiteral("block");
const QString kShowAction = QStringLiteral("show");
const QString kDefaultAction = QStringLiteral("default");
// The type matters: the urgency hint is a D-Bus byte, and an int would go out as another type.
constexpr unsigned char kCritical = 2;

QDBusMessage Method(const char* name) {
    return QDBusMessage::createMethodCall(QLatin1String(TDesktopNotifier::kService),
                                          QLatin1String(TDesktopNotifier::kPath), QLatin1String(kInterface),
                                          QLatin1String(name));
}
}  // namespace

TDesktopNotifier::TDesktopNotifier(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {
    if (!bus_.isConnected()) return;
    bus_.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                 QStringLiteral("ActionInvoked"), this, SLOT(ActionInvoked(uint, QString)));
    bus_.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                 QStringLiteral("NotificationClosed"), this, SLOT(NotificationClosed(uint, uint)));
}

TDesktopNotifier::~TDesktopNotifier() = default;

TDesktopNotifier::Texts TDesktopNotifier::TextsFor(const std::string& number, const std::string& name,
                                                   const std::string& locality, bool bodyMarkup) {
    const auto plain = [bodyMarkup](const std::string& bytes) {
        const QString text = FromCp1252(bytes).trimmed();
        return bodyMarkup ? text.toHtmlEscaped() : text;
    };
    Texts texts;
    texts.summary = QStringLiteral("Inkommande samtal");
    // Name on the first line, number and locality on the second, as in "0123987654, Lund"; a blank
    // locality leaves out the comma too.
    texts.body = plain(name) + QLatin1Char('\n') + plain(number);
    if (!FromCp1252(locality).trimmed().isEmpty()) texts.body += QStringLiteral(", ") + plain(locality);
    if (CanBlock(number)) texts.actions << kBlockAction << QStringLiteral("Spärra");
    // The list alternates key and label; "default" is what a click on the notification itself
    // invokes.
    texts.actions << kShowAction << QStringLiteral("Visa") << kDefaultAction << QStringLiteral("Visa");
    return texts;
}

void TDesktopNotifier::NotifyCall(const std::string& number, const std::string& name, const std::string& locality) {
    if (!bus_.isConnected()) {
        Failed(QStringLiteral("ingen sessionsbuss: ") + bus_.lastError().message());
        return;
    }
    const Call call{number, name, locality};
    // Asks whether the answer is known, not what it is: an optional holding false passes too.
    if (bodyMarkup_) {
        Send(call);
        return;
    }
    // What the server reads in a body is asked once, before the first call.
    waiting_.push_back(call);
    if (askingCapabilities_) return;
    askingCapabilities_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(Method("GetCapabilities")), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        // Deferred, as the watcher is still emitting its signal and its reply is read below.
        done->deleteLater();
        RunGuarded([this, done] {
            askingCapabilities_ = false;
            const QDBusPendingReply<QStringList> reply = *done;
            std::vector<Call> calls = std::move(waiting_);
            waiting_.clear();
            // On failure the waiting calls are not sent, and bodyMarkup_ stays empty, so the next
            // call asks again.
            if (reply.isError()) {
                Failed(reply.error().message());
                return;
            }
            bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
            for (const Call& call : calls) Send(call);
        });
    });
}

void TDesktopNotifier::Send(const Call& call) {
    const Texts texts = TextsFor(call.number, call.name, call.locality, bodyMarkup_.value_or(true));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(kCritical));
    hints.insert(QStringLiteral("category"), QStringLiteral("call.incoming"));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("ringlova"));
    QDBusMessage notify = Method("Notify");
    // Zero replaces no earlier notification, and -1 leaves the display time to the server. The
    // explicit uint and int fix the D-Bus types of the arguments.
    notify << QStringLiteral("Ringlova") << uint(0) << QStringLiteral("ringlova") << texts.summary << texts.body
           << texts.actions << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(notify), this);
    // The call is captured by value, as the reference may be gone when the reply arrives.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, call](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        RunGuarded([this, call, done] {
            const QDBusPendingReply<uint> reply = *done;
            if (reply.isError())
                Failed(reply.error().message());
            else
                shown_.insert(reply.value(), call);
        });
    });
}

void TDesktopNotifier::ActionInvoked(uint id, const QString& action) {
    const auto found = shown_.constFind(id);
    if (found == shown_.constEnd()) return;  // another program's notification
    // Copied, so that a change to shown_ while a handler runs leaves it intact.
    const Call call = *found;
    RunGuarded([this, &call, &action] {
        if (action == kBlockAction && CanBlock(call.number)) {
            // A call that brought no name of its own gives the entry none.
            const bool named = call.name != kNoName && call.name != kProtectedName;
            if (OnBlock) OnBlock(call.number, named ? call.name : std::string());
        } else if (action == kShowAction || action == kDefaultAction) {
            if (OnShow) OnShow();
        }
    });
}

void TDesktopNotifier::NotificationClosed(uint id, uint) { shown_.remove(id); }

// Reports the first failure and drops later ones; the flag goes up before the callback, so a
// failure raised from within it is dropped too.
void TDesktopNotifier::Failed(const QString& text) {
    if (reported_) return;
    reported_ = true;
    if (OnUnavailable) OnUnavailable(text);
}

}  // namespace ringlova
