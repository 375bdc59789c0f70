#include "Peers/LockService/ServerClockRoutes.h"

namespace lockservice {

void addServerClockRoutes(LockService& service) {
    service.sessionRoute(kServerTimePath, [&service](const Form&, const Session&) {
        return success({{"sys_time", service.reportedTimeMillis()}});
    });
}

}  // namespace lockservice
