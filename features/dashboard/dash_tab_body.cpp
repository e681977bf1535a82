/*
 * Keeps the shared state by reference, valid only while that state lives.
 */
#include "features/dashboard/dash_tab_body.h"

DashTabBody::DashTabBody(DeviceDashboardState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setAutoFillBackground(false);
}
