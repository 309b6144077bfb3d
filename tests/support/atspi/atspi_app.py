"""What the AT-SPI readers of the tests share: a running program's accessible application."""
import pyatspi


def application(pid):
    """The application of the program with process identifier pid, or None while there is none."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None
