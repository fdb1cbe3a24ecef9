#include "TableVersion.h"

#include "ChangeStamps.h"
#include "FbClient.h"

#include <algorithm>

namespace {

// Up to limit rows of a select of (key, stamp) pairs with the watermark as its one parameter,
// sorted; nothing when there are more.
std::optional<std::vector<std::pair<qint64, qint64>>> stampsOf(fb::Attachment& db, fb::Transaction& tr,
                                                               const QString& sql, qint64 watermark, int limit) {
    fb::Statement st(db, tr, sql);
    st.setParam(0, watermark);
    st.execute();
    std::vector<std::pair<qint64, qint64>> out;
    while (st.fetch()) {
        if (static_cast<int>(out.size()) == limit) {
            st.close();
            return std::nullopt;
        }
        out.emplace_back(st.integer(0), st.integer(1));
    }
    st.close();
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

qint64 TableVersion::watermark(fb::Attachment& db) {
    return changestamps::watermark(db);
}

std::optional<std::pair<TableVersion::Stamps, TableVersion::Stamps>> TableVersion::read(fb::Attachment& db,
                                                                                        fb::Transaction& tr) const {
    const QString table = u'"' + table_ + u'"';
    const QString key = u'"' + keyColumn_ + u'"';
    auto rows = stampsOf(
        db, tr,
        QStringLiteral("select first %1 %2, CHANGE_TX from %3 where CHANGE_TX >= ?").arg(kMaxKept + 1).arg(key, table),
        watermark_, kMaxKept);
    if (!rows)
        return std::nullopt;
    auto gone = stampsOf(db, tr,
                         QStringLiteral("select first %1 %2, CHANGE_TX from \"%3_GONE\" where CHANGE_TX >= ?")
                             .arg(kMaxKept + 1)
                             .arg(key, table_),
                         watermark_, kMaxKept);
    if (!gone)
        return std::nullopt;
    return std::make_pair(std::move(*rows), std::move(*gone));
}

std::optional<TableVersion> TableVersion::take(fb::Attachment& db, fb::Transaction& snapshot, const QString& table,
                                               const QString& keyColumn, qint64 watermark) {
    TableVersion v;
    v.table_ = table;
    v.keyColumn_ = keyColumn;
    v.watermark_ = watermark;
    auto seen = v.read(db, snapshot);
    if (!seen)
        return std::nullopt;
    v.rows_ = std::move(seen->first);
    v.gone_ = std::move(seen->second);
    return v;
}

bool TableVersion::unchanged(fb::Attachment& db, fb::Transaction& readCommitted) const {
    const auto now = read(db, readCommitted);
    return now && now->first == rows_ && now->second == gone_;
}
