// The list's full read: a complete read without filter, kept so that a filter told as a row test (the
// search, a letter) and going back to the whole list are answered from the rows held, once the
// table is proven unchanged since they were read.
#include "Dataset.h"

#include "Database.h"
#include "DbError.h"
#include "FbClient.h"
#include "RowCursor.h"

void Dataset::setKeepsFullRead(bool on) {
    keepsFullRead_ = on;
    if (!on)
        dropFullRead();
}

void Dataset::dropFullRead() {
    fullRead_.reset();
    heldRows_.reset();
    rowsAreFullRead_ = false;
    readUnderWay_.reset();
}

void Dataset::rowsChangedHere(bool written) {
    if (written || rowsAreFullRead_)
        dropFullRead();
}

void Dataset::beginFullRead(RowCursor& cursor, std::optional<qint64> watermark) {
    readUnderWay_.reset();
    if (!watermark)
        return;
    try {
        std::optional<TableVersion> version =
            TableVersion::take(db_.attachment(), cursor.snapshot(), table_, keyField().column(), *watermark);
        if (version)
            readUnderWay_ = FullRead{sort_, std::move(*version)};
    } catch (const DbError&) {
        // A table without its log of deletes is read as ever, only not kept.
    }
}

bool Dataset::fullReadCurrent() {
    if (!keepsFullRead_ || !fullRead_ || fullRead_->sort != sort_ || (!rowsAreFullRead_ && !heldRows_))
        return false;
    bool current = false;
    try {
        current = fullRead_->version.unchanged(db_.attachment(), db_.transaction());
    } catch (const DbError&) {
    }
    if (!current)
        dropFullRead();
    return current;
}

bool Dataset::readFromFullRead() {
    const bool unfiltered = unfilteredRead();
    if (!unfiltered && rowTest_.empty())
        return false;
    std::vector<std::pair<int, QByteArray>> terms;
    for (const RowTest::Term& t : rowTest_.terms) {
        const Field* f = findField(t.field);
        const auto at = f ? std::find(storedFields_.begin(), storedFields_.end(), f->index()) : storedFields_.end();
        if (at == storedFields_.end() || f->type() != FieldType::Text)
            return false;
        terms.emplace_back(static_cast<int>(at - storedFields_.begin()), t.pattern);
    }
    if (!fullReadCurrent())
        return false;
    if (rowsAreFullRead_) {
        heldRows_ = std::move(rows_);
        rows_ = RowStore(static_cast<int>(storedFields_.size()));
        rowsAreFullRead_ = false;
    }
    if (unfiltered) {
        rows_ = std::move(*heldRows_);
        heldRows_.reset();
        rowsAreFullRead_ = true;
    } else {
        rows_ = heldRows_->subset(RowMatcher(terms));
    }
    unannounced_ = 0;
    announceClock_.invalidate();
    invalidateLookupCache();
    wantedKey_.clear();
    return true;
}
