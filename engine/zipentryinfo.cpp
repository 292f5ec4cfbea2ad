#include "engine/zipentryinfo.h"

#include <cstring>

namespace zp {

zip_fileinfo zipEntryInfoAt(std::time_t when) {
    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);
    std::tm local{};
    // A zeroed record would read as 1980-01-00, a day that does not exist.
    if (!localtime_r(&when, &local) || local.tm_year < 80) return info;
    info.tmz_date.tm_sec = uInt(local.tm_sec);
    info.tmz_date.tm_min = uInt(local.tm_min);
    info.tmz_date.tm_hour = uInt(local.tm_hour);
    info.tmz_date.tm_mday = uInt(local.tm_mday);
    info.tmz_date.tm_mon = uInt(local.tm_mon);
    info.tmz_date.tm_year = uInt(local.tm_year + 1900);
    return info;
}

}  // namespace zp
