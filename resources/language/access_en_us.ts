<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AccessHelp</name>
    <message>
        <source>This user may not open the amplifier.
The udev rule that allows it is in place (%1);
it takes effect when the amplifier is plugged in.
Plug the amplifier in again.</source>
        <translation>This user may not open the amplifier.
The udev rule that allows it is in place (%1);
it takes effect when the amplifier is plugged in.
Plug the amplifier in again.</translation>
    </message>
    <message>
        <source>This user may not open the amplifier.
Install the tavo package, or the udev rule by hand:
sudo install -m 644 %1 /etc/udev/rules.d/
sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger
Then plug the amplifier in again.</source>
        <translation>This user may not open the amplifier.
Install the tavo package, or the udev rule by hand:
sudo install -m 644 %1 /etc/udev/rules.d/
sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger
Then plug the amplifier in again.</translation>
    </message>
    <message>
        <source>This user may not open the amplifier.
This program runs in a container: the host's udev decides.
Install the udev rule on the host (%1),
and pass the amplifier's /dev/hidraw device into the container
for this user (for example with --device /dev/hidrawN).</source>
        <translation>This user may not open the amplifier.
This program runs in a container: the host's udev decides.
Install the udev rule on the host (%1),
and pass the amplifier's /dev/hidraw device into the container
for this user (for example with --device /dev/hidrawN).</translation>
    </message>
    <message>
        <source>This user may not open the amplifier.
Logged in remotely (SSH), this user has no seat: the udev rule (%1)
gives the amplifier to the user at the seat and to the group %2.
Join that group, then log in again:
sudo adduser $USER %2</source>
        <translation>This user may not open the amplifier.
Logged in remotely (SSH), this user has no seat: the udev rule (%1)
gives the amplifier to the user at the seat and to the group %2.
Join that group, then log in again:
sudo adduser $USER %2</translation>
    </message>
    <message>
        <source>This user may not open the amplifier.
Install the tavo package, or the udev rule by hand:
sudo install -m 644 %1 /etc/udev/rules.d/
sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger
Logged in remotely (SSH), join the group %2, then log in again:
sudo adduser $USER %2</source>
        <translation>This user may not open the amplifier.
Install the tavo package, or the udev rule by hand:
sudo install -m 644 %1 /etc/udev/rules.d/
sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger
Logged in remotely (SSH), join the group %2, then log in again:
sudo adduser $USER %2</translation>
    </message>
</context>
<context>
    <name>StartPanel</name>
    <message>
        <source>Amplifier found, but no permission
to open it: install the udev rule,
then plug it in again.</source>
        <translation>Amplifier found, but no permission
to open it: install the udev rule,
then plug it in again.</translation>
    </message>
</context>
<context>
    <name>TitleBar</name>
    <message>
        <source>NO PERMISSION</source>
        <translation>NO PERMISSION</translation>
    </message>
    <message>
        <source>DEVICE IN USE</source>
        <translation>DEVICE IN USE</translation>
    </message>
    <message>
        <source>The amplifier is in use by %1.</source>
        <translation>The amplifier is in use by %1.</translation>
    </message>
</context>
</TS>
