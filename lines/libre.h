#pragma once
// libre's headers as this layer includes them: they need the fixed-width
// types first, and the address type must be laid out as the library was
// built (with IPv6).
#include <cstdarg>
#include <cstdint>
#include <netinet/in.h>

#ifndef HAVE_INET6
#define HAVE_INET6 1
#endif
#include <re.h>
