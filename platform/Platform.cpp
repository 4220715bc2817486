// The platform library's anchor; its back ends live in the folders beside this file.
namespace zelk::platform {
int anchor = 0;
}
