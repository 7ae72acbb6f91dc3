// The serial port probe, run once from the message queue right after initialisation.

#include "app/updater_app.h"
#include "resources/resource.h"
#include "selection/port_choice.h"
#include "selection/port_tool_tip.h"
#include "selection/updater_dlg.h"

// Checks each COM port, giving every radio a tool tip from the check, then enables the available
// radios and checks the chosen one. With no usable port, Update gets a tool tip explaining why.
LRESULT CUpdaterDlg::OnProbePorts(WPARAM, LPARAM)
{
    CWaitCursor wait;
    const ComPorts& ports = AfxGetApp()->Ports();
    PortAvailability available {};
    for (int port = 1; port <= kPortCount; ++port) {
        CString name;
        name.Format("COM%d", port);
        const PortCheck check = ports.CheckPort(name);
        // available is indexed by port number, so index 0 is never set here.
        available[static_cast<std::size_t>(port)] = check.result == PortCheck::Result::Available;
        GetDlgItem(IDC_COM1 + port - 1)->SetToolTip(PortToolTip(ports.DeviceOf(name), check));
    }

    // The stored port, or -1 when none is saved, goes to ChoosePort. A result of 0 means no port
    // can be used.
    const int chosen = ChoosePort(UpdaterApp().ReadIntSetting("Settings", "ComPort", -1), available);
    for (int port = 1; port <= kPortCount; ++port)
        if (available[static_cast<std::size_t>(port)])
            GetDlgItem(IDC_COM1 + port - 1)->EnableWindow(true);
    m_bPortAvailable = chosen != 0;
    if (m_bPortAvailable)
        CheckRadioButton(IDC_COM1, IDC_COM10, IDC_COM1 + chosen - 1);
    else // Update stays disabled for good: say why where the user looks
        GetDlgItem(IDC_UPDATE)->SetToolTip("No serial port can be used: each port's tool tip says why");
    return 1;
}
