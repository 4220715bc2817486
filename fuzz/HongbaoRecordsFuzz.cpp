// The two stored red-packet records and the stored date on arbitrary bytes; whatever a reader
// accepts must write back and read the same, and no amount or count it yields may be negative.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "publisher/HongbaoData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zelk::HongbaoStarter;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto d = HongbaoData::Parse(bytes)) {
        if (!std::isfinite(d->hongbaoAmount) || d->hongbaoAmount < 0 || !std::isfinite(d->_USER_HONGBAO) ||
            d->_USER_HONGBAO < 0)
            std::abort();
        auto again = HongbaoData::Parse(d->ToJson());
        if (!again || !(*again == *d)) std::abort();
    }
    if (auto t = HongBaoTimeData::Parse(bytes)) {
        if (t->_timeNodes < 0 || t->__totleSecondTime < 0) std::abort();
        if (t->StartTimeData != HongBaoTimeData::UNSET && !DayOf(t->StartTimeData)) std::abort();
        auto again = HongBaoTimeData::Parse(t->ToJson());
        if (!again || !(*again == *t)) std::abort();
    }
    if (auto day = DayOf(bytes))
        if (*DayOf(DateText(*day * 86400)) != *day) std::abort();
    return 0;
}
