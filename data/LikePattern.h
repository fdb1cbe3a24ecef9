#pragma once

#include <QByteArray>
#include <string_view>
#include <vector>

// The server's Like over cp1251 text, for matching rows already held: "%" stands for any run of
// characters, "_" for exactly one, every other byte for itself (the database's WIN1251 columns
// compare byte by byte, so case counts), and the whole value must match.
class LikePattern {
public:
    explicit LikePattern(const QByteArray& pattern);

    bool matches(std::string_view value) const;
    // The longest run of the pattern without wildcards: every matching value contains it, so a
    // quick search for it turns most values away before matches() is asked.
    std::string_view longestLiteral() const { return longest_; }

private:
    // A run between two "%", in which "_" stands for any one byte.
    struct Piece {
        std::string piece;
        bool hasAnyByte = false;
    };
    static bool sameAt(const Piece& p, const char* at);
    // The first place at or after from where the piece matches, or npos.
    static size_t find(const Piece& p, std::string_view value, size_t from, size_t end);

    std::vector<Piece> pieces_; // split at every "%"
    bool hasPercent_ = false;
    std::string longest_;
};
