#pragma once

#include <QString>

namespace Quorvel {

struct TMSRequest {
    QString Request;
    QString ReqComment;

    friend bool operator==(const TMSRequest &, const TMSRequest &) = default;
};

} // namespace Quorvel
