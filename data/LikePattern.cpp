#include "LikePattern.h"

#include <cstring>

LikePattern::LikePattern(const QByteArray& pattern) {
    Piece current;
    std::string literal;
    auto endLiteral = [&] {
        if (literal.size() > longest_.size())
            longest_ = literal;
        literal.clear();
    };
    for (char c : pattern) {
        if (c == '%') {
            hasPercent_ = true;
            pieces_.push_back(std::move(current));
            current = Piece{};
            endLiteral();
            continue;
        }
        current.piece.push_back(c);
        if (c == '_') {
            current.hasAnyByte = true;
            endLiteral();
        } else {
            literal.push_back(c);
        }
    }
    pieces_.push_back(std::move(current));
    endLiteral();
}

bool LikePattern::sameAt(const Piece& p, const char* at) {
    if (!p.hasAnyByte)
        return std::memcmp(p.piece.data(), at, p.piece.size()) == 0;
    for (size_t i = 0; i < p.piece.size(); ++i) {
        if (p.piece[i] != '_' && p.piece[i] != at[i])
            return false;
    }
    return true;
}

size_t LikePattern::find(const Piece& p, std::string_view value, size_t from, size_t end) {
    const size_t n = p.piece.size();
    if (n == 0)
        return from;
    if (end < from + n)
        return std::string_view::npos;
    if (!p.hasAnyByte) {
        const void* hit = memmem(value.data() + from, end - from, p.piece.data(), n);
        return hit ? static_cast<size_t>(static_cast<const char*>(hit) - value.data()) : std::string_view::npos;
    }
    for (size_t at = from; at + n <= end; ++at) {
        if (sameAt(p, value.data() + at))
            return at;
    }
    return std::string_view::npos;
}

bool LikePattern::matches(std::string_view value) const {
    const Piece& first = pieces_.front();
    if (!hasPercent_)
        return value.size() == first.piece.size() && sameAt(first, value.data());
    // The first piece is anchored at the start, the last at the end; those between are taken at
    // their first place after the one before, which finds a match whenever there is one.
    const Piece& last = pieces_.back();
    if (value.size() < first.piece.size() + last.piece.size())
        return false;
    if (!sameAt(first, value.data()))
        return false;
    const size_t end = value.size() - last.piece.size();
    if (!sameAt(last, value.data() + end))
        return false;
    size_t at = first.piece.size();
    for (size_t i = 1; i + 1 < pieces_.size(); ++i) {
        const size_t hit = find(pieces_[i], value, at, end);
        if (hit == std::string_view::npos)
            return false;
        at = hit + pieces_[i].piece.size();
    }
    return true;
}
