#pragma once

#include <QPainter>

// Saves a painter's state and restores it when the scope ends, also when a
// drawing throws.
class PainterSave
{
public:
    explicit PainterSave(QPainter &p) : m_p(p) { m_p.save(); }
    ~PainterSave() { m_p.restore(); }
    PainterSave(const PainterSave &) = delete;
    PainterSave &operator=(const PainterSave &) = delete;

private:
    QPainter &m_p;
};
