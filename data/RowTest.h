#pragma once

#include "LikePattern.h"
#include "RowStore.h"

#include <QByteArray>
#include <QStringList>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

// A filter's condition told as a test of the rows a list holds, so that a list that keeps its full
// read can answer the filter without the server: a row passes when any term's field is Like the
// term's pattern (cp1251 bytes, the server's Like). It must let through exactly the rows the
// condition does. A term of an integer field asks for one value instead.
struct RowTest {
    struct Term {
        QString field;
        QByteArray pattern;
        std::optional<qint32> equals = std::nullopt; // for an integer field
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
    // The integer field equal to the value.
    static RowTest equal(const QString& field, qint32 value) { return RowTest{{{field, QByteArray(), value}}}; }
};

// A row test with its fields found among a list's packed columns.
class RowMatcher {
public:
    // A term: the packed column of a text field and the pattern, or of an integer field and a value.
    struct Column {
        int column;
        QByteArray pattern;
        std::optional<qint32> equals;
    };
    explicit RowMatcher(const std::vector<Column>& terms) {
        bool onePattern = !terms.empty();
        for (const Column& t : terms) {
            terms_.push_back({t.column, LikePattern(t.pattern), t.equals});
            onePattern = onePattern && !t.equals && t.pattern == terms.front().pattern;
        }
        // When every term has one pattern, a row whose bytes lack its longest literal passes none.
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
            if (row.isNull(t.column))
                continue;
            if (t.equals) {
                qint32 v = 0;
                std::memcpy(&v, row.data(t.column), 4);
                if (v == *t.equals)
                    return true;
            } else if (t.pattern.matches({row.data(t.column), static_cast<size_t>(row.length(t.column))})) {
                return true;
            }
        }
        return false;
    }

private:
    struct Term {
        int column;
        LikePattern pattern;
        std::optional<qint32> equals;
    };
    std::vector<Term> terms_;
    std::string literal_;
};
