'''python3-dbusmock template: the desktop's Settings portal with the colour scheme given as the
parameter "scheme" (0, 1 or 2), answered through ReadOne, or only through the older Read (one
variant deeper) when "readOne" is false. Methods exist before the mock serves its first call.'''

import dbus

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.Settings'
SYSTEM_BUS = False


def load(mock, parameters):
    scheme = int(parameters.get('scheme', 0))
    if parameters.get('readOne', True):
        mock.AddMethod(MAIN_IFACE, 'ReadOne', 'ss', 'v', 'ret = dbus.UInt32(%d)' % scheme)
    else:
        mock.AddMethod(MAIN_IFACE, 'Read', 'ss', 'v',
                       'ret = dbus.UInt32(%d, variant_level=2)' % scheme)
