#include "net/net_log.h"

#include "common/cp1252.h"
#include "common/diagnostic_log.h"
#include "common/io_error.h"

#include <string>

namespace ringlova {

void NetLog(std::string_view utf8) { AppendDiagnosticLine(kNetLogFile, kNetLogLimit, utf8); }

std::string ErrnoLogText(int err) { return Cp1252ToUtf8(ErrnoText(err)); }

}  // namespace ringlova
