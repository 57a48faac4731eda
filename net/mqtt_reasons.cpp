/*
 * Turns what the broker or the TLS library reports about a failure into short UTF-8 text, mostly
 * Swedish, for a user to act on. Numeric codes are mapped by a switch or by libmosquitto's own
 * English wording, while TLS failures are recognised by searching log lines for known phrases. The
 * functions keep no state, so the caller supplies the code, log and settings each time.
 */
#include "net/mqtt_reasons.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <cctype>

namespace ringlova {

namespace {

// Case-sensitive substring search over the whole log, so prefixes around a phrase don't matter,
// but a library that words its message differently is no longer recognised.
bool Says(const std::vector<std::string>& lines, const char* what) {
    for (const std::string& line : lines) {
        if (line.find(what) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

std::string ReasonText(int code) {
    std::string text = mosquitto_reason_string(code);
    // Lowercased because the text follows a colon in the notices: 0x87 ends one with "not
    // authorized". The cast is needed since tolower is undefined for negative char values.
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

std::string ConnackNotice(int code, bool mqtt5) {
    // The two protocol versions number their refusals differently: "not authorized" is 0x87 in
    // MQTT 5 but 5 in 3.1.1. Every case here returns, so an MQTT 5 code never reaches the second
    // switch.
    if (mqtt5) {
        switch (code) {
        case MQTT_RC_BAD_USERNAME_OR_PASSWORD: return "brokern vägrar: fel användarnamn eller lösenord";
        case MQTT_RC_NOT_AUTHORIZED: return "brokern vägrar: inte behörig";
        case MQTT_RC_CLIENTID_NOT_VALID: return "brokern vägrar: client_id godtas inte";
        case MQTT_RC_BANNED: return "brokern vägrar: programmet är spärrat";
        case MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION:
            return "brokern kan inte MQTT 5: sätt protocol = 3.1.1 i ringlova-mqtt.ini";
        case MQTT_RC_BAD_AUTHENTICATION_METHOD: return "brokern vägrar: fel sätt att logga in";
        default: return {};
        }
    }
    switch (code) {
    case 1: return "brokern kan inte denna version av MQTT";
    case 2: return "brokern vägrar: client_id godtas inte";
    case 4: return "brokern vägrar: fel användarnamn eller lösenord";
    case 5: return "brokern vägrar: inte behörig";
    // Empty means no notice; code 3, server unavailable, ends here because a later attempt may
    // succeed.
    default: return {};
    }
}

std::string TlsNotice(const std::vector<std::string>& log, const MqttSettings& s) {
    // The order of the tests decides, not the order of the log lines. A wrong host name can also
    // log "certificate verify failed", so testing that first would blame the issuer instead.
    if (Says(log, "host name verification failed") || Says(log, "hostname mismatch")) {
        return "TLS: fel värdnamn i brokerns certifikat (inte " + s.Host + ")";
    }
    if (Says(log, "Unable to load CA certificates")) return "TLS: filen är inte ett certifikat: " + s.CaFile;
    if (Says(log, "Unable to load client certificate")) return "TLS: filen är inte ett certifikat: " + s.CertFile;
    if (Says(log, "Unable to load client key")) return "TLS: filen är inte en nyckel: " + s.KeyFile;
    if (Says(log, "certificate verify failed")) {
        return "TLS: okänd certifikatutfärdare: brokerns certifikat är inte utfärdat av " + s.CaFile;
    }
    if (Says(log, "certificate required") || Says(log, "peer did not return a certificate")) {
        return "TLS: brokern kräver ett klientcertifikat (cert_file och key_file)";
    }
    if (Says(log, "alert unknown ca") || Says(log, "alert bad certificate") ||
        Says(log, "alert certificate unknown") || Says(log, "alert handshake failure")) {
        return "TLS: brokern godtar inte programmets certifikat";
    }
    if (Says(log, "wrong version number") || Says(log, "packet length too long")) {
        return "TLS: brokern talar inte TLS på den porten";
    }
    // With no known phrase, the newest log line is shown as it stands; the empty check keeps
    // back() from being called on an empty vector.
    return "TLS: anslutningen misslyckades" + (log.empty() ? std::string() : ": " + log.back());
}

std::string PublishRefusedNotice(const std::string& topic, int code) {
    return "brokern tar inte emot samtal på " + topic + ": " + ReasonText(code);
}

std::string SubscribeRefusedNotice(const std::string& topic, int code) {
    return "brokern tar inte emot prenumerationen på " + topic + ": " + ReasonText(code);
}

}  // namespace ringlova
