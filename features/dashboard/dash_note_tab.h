#pragma once

#include "features/dashboard/dash_tab_body.h"

class TextView;

// A tab body that is one centred muted line.
class DashNoteTab : public DashTabBody
{
    Q_OBJECT

public:
    DashNoteTab(DeviceDashboardState &state, const QString &text, QWidget *parent = nullptr);

    void rebuild(const Device &device, int width) override;
    QString text() const;

private:
    TextView *m_text;
};
