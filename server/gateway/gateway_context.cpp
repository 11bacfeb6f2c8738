/*
 * Builds the state the handlers share and reads two request preferences, Prefer tokens and the
 * single-object Accept type, from the headers.
 */
#include "gateway_context.h"

#include "http_message.h"

namespace velmora::gateway {

// Members are built in declaration order: settings takes the values first, since db reads its
// conninfo and schema needs db.
GatewayContext::GatewayContext(GatewaySettings values)
    : settings(std::move(values))
    , db(settings.conninfo)
    , schema(db) {}

bool prefers(const HttpRequest& request, const std::string& token) {
    for (const auto& [name, value] : request.headers) {
        if (!equalsIgnoreCase(name, "Prefer"))
            continue;
        size_t start = 0;
        while (start <= value.size()) {
            size_t end = value.find(',', start);
            if (end == std::string::npos)
                end = value.size();
            // For "return=representation, count=exact" the first part ends at 21 and the next
            // starts at 22 with a space, which the trim removes. The comparison is case-sensitive.
            std::string part = value.substr(start, end - start);
            part.erase(0, part.find_first_not_of(' '));
            part.erase(part.find_last_not_of(' ') + 1);
            if (part == token)
                return true;
            start = end + 1;
        }
    }
    return false;
}

bool wantsSingleObject(const HttpRequest& request) {
    return request.header("Accept").find("application/vnd.pgrst.object+json") != std::string::npos;
}

} // namespace velmora::gateway
