#pragma once

#include "LikePattern.h"
#include "RowStore.h"

#include <QByteArray>
#include <QStringList>
#include <cstring>
#include <utility>
#include <vector>

// A filter's condition told as a test of the rows a list holds, so that a list that keeps its full
// read can answer the filter without the server: a row passes when any term's field is Like the
// term's pattern (cp1251 bytes, the server's Like). It must let through exactly the rows the
// condition does.
struct RowTest {
    struct Term {
        QString field;
        QByteArray pattern;
    };
    std::vector<Term> terms;

    bool empty() const { return terms.empty(); }
    // Any of the fields Like the pattern.
    static RowTest anyFieldLike(const QStringList& fields, const QByteArray& pattern) {
        RowTest t;
        for (const QString& f : fields)
            t.terms.push_back({f, pattern});
        return t;
    }
};

// A row test with its fields found among a list's packed columns.
class RowMatcher {
public:
    // Each term: the packed column of a text field and the pattern.
    explicit RowMatcher(const std::vector<std::pair<int, QByteArray>>& terms) {
        for (const auto& [column, pattern] : terms)
            terms_.push_back({column, LikePattern(pattern)});
        // When every term has one pattern, a row whose bytes lack its longest literal passes none.
        bool onePattern = !terms.empty();
        for (const auto& t : terms)
            onePattern = onePattern && t.second == terms.front().second;
        if (onePattern)
            literal_ = std::string(terms_.front().pattern.longestLiteral());
    }

    bool operator()(const PackedRow& row) const {
        if (!literal_.empty()) {
            const std::string_view bytes = row.payloadBytes();
            if (!memmem(bytes.data(), bytes.size(), literal_.data(), literal_.size()))
                return false;
        }
        for (const Term& t : terms_) {
            if (!row.isNull(t.column) &&
                t.pattern.matches({row.data(t.column), static_cast<size_t>(row.length(t.column))}))
                return true;
        }
        return false;
    }

private:
    struct Term {
        int column;
        LikePattern pattern;
    };
    std::vector<Term> terms_;
    std::string literal_;
};
