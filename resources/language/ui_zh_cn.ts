<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>TitleBar</name>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>主页</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>延时</translation>
    </message>
    <message>
        <source>MIC</source>
        <translation>麦克风</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>输入</translation>
    </message>
    <message>
        <source>RTA</source>
        <translation>频谱</translation>
    </message>
    <message>
        <source>Priority</source>
        <translation>优先级</translation>
    </message>
    <message>
        <source>DEVICE CONNECTED</source>
        <translation>设备已连接</translation>
    </message>
    <message>
        <source>DEVICE DISCONNECTED</source>
        <translation>设备未连接</translation>
    </message>
    <message>
        <source>HIGH-IN</source>
        <translation>高电平输入</translation>
    </message>
    <message>
        <source>LOW-IN</source>
        <translation>低电平输入</translation>
    </message>
    <message>
        <source>AUX</source>
        <translation>AUX</translation>
    </message>
    <message>
        <source>SPDIF</source>
        <translation>SPDIF</translation>
    </message>
    <message>
        <source>USB</source>
        <translation>USB</translation>
    </message>
    <message>
        <source>DSD</source>
        <translation>DSD</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Firmware Upgrade</source>
        <translation>固件升级</translation>
    </message>
    <message>
        <source>Remote Firmware Upgrade</source>
        <translation>遥控器固件升级</translation>
    </message>
    <message>
        <source>Remout</source>
        <translation>遥控延时</translation>
    </message>
    <message>
        <source>Factory Reset</source>
        <translation>恢复出厂设置</translation>
    </message>
    <message>
        <source>Load Default Scene</source>
        <translation>加载默认场景</translation>
    </message>
    <message>
        <source>Save As Default Scene</source>
        <translation>保存为默认场景</translation>
    </message>
    <message>
        <source>Delete Default Scene</source>
        <translation>删除默认场景</translation>
    </message>
    <message>
        <source>Load Scene From File</source>
        <translation>从文件加载场景</translation>
    </message>
    <message>
        <source>Save Scene To File</source>
        <translation>保存场景到文件</translation>
    </message>
    <message>
        <source>Load Whole Scene</source>
        <translation>加载全部场景</translation>
    </message>
    <message>
        <source>Save Whole Scene</source>
        <translation>保存全部场景</translation>
    </message>
</context>
<context>
    <name>WndTitleBar</name>
    <message>
        <source>Debug</source>
        <translation>调试</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Equipment mismatch</source>
        <translation>设备不匹配</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Save to scene ...</source>
        <translation>保存到场景 ...</translation>
    </message>
    <message>
        <source>The scene has not been saved. If you exit, you will lose the current scene data. Do you want to exit?</source>
        <translation>场景尚未保存。如果退出，将丢失当前场景数据。确定要退出吗？</translation>
    </message>
</context>
</TS>
