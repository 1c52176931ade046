// Drops one file on an X window as a file manager does, through the XDND
// protocol (version 5): enter with the type text/uri-list, one position,
// then the drop; the selection "XdndSelection" serves the file's URI.
// Under Wine this is how a file dragged from a Linux file manager reaches a
// Windows window: Wine answers for the window (accepted only while it takes
// dropped files) and turns the drop into WM_DROPFILES.
//
//   xdnd_drop WINDOW_ID ROOT_X ROOT_Y FILE_PATH
//
// Exit status: 0 dropped and finished, 2 the target refused the drop,
// 1 no answer or another failure.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <sys/select.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

static Display *display;
static Window source;
static Atom xdndSelection, xdndEnter, xdndPosition, xdndStatus, xdndDrop, xdndFinished, xdndLeave,
    xdndActionCopy, uriList, targets;
static char uri[8192];

static void Send(Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

// Answers a request for the selection: its targets, or the URI list.
static void Serve(const XSelectionRequestEvent *request) {
    XEvent reply;
    memset(&reply, 0, sizeof reply);
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request->requestor;
    reply.xselection.selection = request->selection;
    reply.xselection.target = request->target;
    reply.xselection.time = request->time;
    reply.xselection.property = None;
    Atom property = request->property != None ? request->property : request->target;
    if (request->target == uriList) {
        XChangeProperty(display, request->requestor, property, uriList, 8, PropModeReplace,
                        (const unsigned char *)uri, (int)strlen(uri));
        reply.xselection.property = property;
    } else if (request->target == targets) {
        Atom offered[2] = {targets, uriList};
        XChangeProperty(display, request->requestor, property, XA_ATOM, 32, PropModeReplace,
                        (const unsigned char *)offered, 2);
        reply.xselection.property = property;
    }
    XSendEvent(display, request->requestor, False, NoEventMask, &reply);
    XFlush(display);
}

// Handles events (serving the selection meanwhile) until a client message
// of the given type arrives or the deadline passes; returns it in *out.
static int WaitFor(Atom type, XEvent *out, double seconds) {
    struct timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionRequest) Serve(&event.xselectionrequest);
            if (event.type == ClientMessage && event.xclient.message_type == type) {
                *out = event;
                return 1;
            }
        }
        clock_gettime(CLOCK_MONOTONIC, &now);
        const double spent = (double)(now.tv_sec - start.tv_sec) + (double)(now.tv_nsec - start.tv_nsec) / 1e9;
        if (spent > seconds) return 0;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(ConnectionNumber(display), &readable);
        struct timeval tick = {0, 50000};
        select(ConnectionNumber(display) + 1, &readable, NULL, NULL, &tick);
    }
}

int main(int argc, char **argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: xdnd_drop WINDOW_ID ROOT_X ROOT_Y FILE_PATH\n");
        return 64;
    }
    const Window target = (Window)strtoul(argv[1], NULL, 0);
    const int x = atoi(argv[2]);
    const int y = atoi(argv[3]);
    snprintf(uri, sizeof uri, "file://%s\r\n", argv[4]);
    display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "xdnd_drop: no display\n");
        return 1;
    }
    source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    xdndSelection = XInternAtom(display, "XdndSelection", False);
    xdndEnter = XInternAtom(display, "XdndEnter", False);
    xdndPosition = XInternAtom(display, "XdndPosition", False);
    xdndStatus = XInternAtom(display, "XdndStatus", False);
    xdndDrop = XInternAtom(display, "XdndDrop", False);
    xdndFinished = XInternAtom(display, "XdndFinished", False);
    xdndLeave = XInternAtom(display, "XdndLeave", False);
    xdndActionCopy = XInternAtom(display, "XdndActionCopy", False);
    uriList = XInternAtom(display, "text/uri-list", False);
    targets = XInternAtom(display, "TARGETS", False);
    XSetSelectionOwner(display, xdndSelection, source, CurrentTime);
    if (XGetSelectionOwner(display, xdndSelection) != source) {
        fprintf(stderr, "xdnd_drop: could not own XdndSelection\n");
        return 1;
    }

    // Version 5, at most three types, given in the message.
    Send(target, xdndEnter, (long)source, 5L << 24, (long)uriList, 0, 0);
    Send(target, xdndPosition, (long)source, 0, ((long)x << 16) | y, CurrentTime, (long)xdndActionCopy);
    XEvent status;
    if (!WaitFor(xdndStatus, &status, 20)) {
        fprintf(stderr, "xdnd_drop: no XdndStatus\n");
        return 1;
    }
    if ((status.xclient.data.l[1] & 1) == 0) {
        Send(target, xdndLeave, (long)source, 0, 0, 0, 0);
        XSync(display, False);
        printf("refused\n");
        return 2;
    }
    Send(target, xdndDrop, (long)source, 0, CurrentTime, 0, 0);
    XEvent finished;
    if (!WaitFor(xdndFinished, &finished, 20)) {
        fprintf(stderr, "xdnd_drop: no XdndFinished\n");
        return 1;
    }
    printf("dropped\n");
    XCloseDisplay(display);
    return 0;
}
