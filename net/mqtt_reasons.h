#pragma once
// What a refusal by the broker or a failed TLS handshake means, in words the
// user can act on. The library says "A TLS error occurred." for every TLS
// failure; its log lines (the log callback) tell them apart. Texts are UTF-8,
// the notices in Swedish. Plain functions: safe on any thread.

#include "net/mqtt_settings.h"

#include <string>
#include <vector>

namespace ringlova {

// The Swedish notice for a connection the broker refused (CONNACK), or empty
// when trying again may well help (the server busy, unavailable ...).
// `mqtt5` says whether `code` is an MQTT 5 reason code or a 3.1.1 return code.
std::string ConnackNotice(int code, bool mqtt5);

// The Swedish notice for a failed TLS handshake, from the library's log lines
// of the attempt; never empty.
std::string TlsNotice(const std::vector<std::string>& libraryLog, const MqttSettings& settings);

// The reason text of an MQTT 5 reason code, first letter small ("not authorized").
std::string ReasonText(int code);

// The notice for a call the broker refused on `topic`:
// "brokern tar inte emot samtal på ringlova/call: not authorized".
std::string PublishRefusedNotice(const std::string& topic, int code);

// The notice for a subscription the broker refused.
std::string SubscribeRefusedNotice(const std::string& topic, int code);

}  // namespace ringlova
