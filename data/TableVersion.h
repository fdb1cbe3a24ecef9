#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// What a snapshot read of a table with change stamps saw, so that a copy of its rows can later be
// proven current without reading them again. Every change the snapshot cannot see carries a stamp at
// or above the watermark read before it began (a delete leaves its stamp in the table's log of
// deletes, "<table>_GONE"). The snapshot itself may see a few rows stamped that high already; their
// keys and stamps are kept. The table is unchanged exactly when the rows and deletes stamped at or
// above the watermark are still those.
class TableVersion {
public:
    // The watermark: read it before the snapshot starts.
    static qint64 watermark(fb::Attachment& db);
    // Read in the snapshot. Nothing when the snapshot already sees more recent changes than are
    // worth keeping (a long transaction elsewhere holds the watermark back).
    static std::optional<TableVersion> take(fb::Attachment& db, fb::Transaction& snapshot, const QString& table,
                                            const QString& keyColumn, qint64 watermark);
    // Whether the table holds now what the snapshot saw, by what is committed now. Throws DbError.
    bool unchanged(fb::Attachment& db, fb::Transaction& readCommitted) const;

    static constexpr int kMaxKept = 50000;

    qint64 watermarkRead() const { return watermark_; }
    // The keys deleted at or above the watermark, as the snapshot saw them.
    std::vector<qint64> goneKeys() const {
        std::vector<qint64> keys;
        for (const auto& g : gone_)
            keys.push_back(g.first);
        return keys;
    }

private:
    using Stamps = std::vector<std::pair<qint64, qint64>>; // key, stamp; sorted
    // The rows and deletes stamped at or above the watermark; nothing when there are too many.
    std::optional<std::pair<Stamps, Stamps>> read(fb::Attachment& db, fb::Transaction& tr) const;

    QString table_;
    QString keyColumn_;
    qint64 watermark_ = 0;
    Stamps rows_;
    Stamps gone_;
};
