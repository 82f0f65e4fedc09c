<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>orv</name>
    <message>
        <source>波形偏弱，无法自动调整，请绷紧手腕或调整传感器位置或调紧腕带!</source>
        <translation>The wave is too weak to adjust: tense the wrist, move the sensor or tighten the strap!</translation>
    </message>
    <message>
        <source>波形偏强，无法自动调整，请稍微放松手腕或调松腕带!</source>
        <translation>The wave is too strong to adjust: relax the wrist a little or loosen the strap!</translation>
    </message>
    <message>
        <source>放大倍数已调至最大，请绷紧手腕或调整传感器位置或调紧腕带以减小波形强度!</source>
        <translation>The gain is at its highest: tense the wrist, move the sensor or tighten the strap!</translation>
    </message>
    <message>
        <source>放大倍数已调至最小，请稍微放松手腕或调松腕带以减小波形强度!</source>
        <translation>The gain is at its lowest: relax the wrist a little or loosen the strap to weaken the wave!</translation>
    </message>
    <message>
        <source>监测过程中......</source>
        <translation>Monitoring......</translation>
    </message>
    <message>
        <source>打开串口</source>
        <translation>Open port</translation>
    </message>
    <message>
        <source>关闭串口</source>
        <translation>Close port</translation>
    </message>
    <message>
        <source>请选择串口号!</source>
        <translation>Please choose a serial port!</translation>
    </message>
    <message>
        <source>串口打开失败!</source>
        <translation>The serial port could not be opened!</translation>
    </message>
    <message>
        <source>串口已断开!</source>
        <translation>The serial port was disconnected!</translation>
    </message>
    <message>
        <source>录存文件创建失败!</source>
        <translation>The record file could not be created!</translation>
    </message>
    <message>
        <source>录存文件写入失败，录存已停止!</source>
        <translation>The record file could not be written; recording stopped!</translation>
    </message>
    <message>
        <source>Orvane系列</source>
        <translation>Kestrow</translation>
    </message>
    <message>
        <source>Orv红外脉搏</source>
        <translation>Kestrow</translation>
    </message>
    <message>
        <source>传感器位置示意</source>
        <translation>Sensor position</translation>
    </message>
    <message>
        <source>传感器固定示意</source>
        <translation>Fitting the sensor</translation>
    </message>
    <message>
        <source>开始采集数据......</source>
        <translation>Starting to sample......</translation>
    </message>
    <message>
        <source>监测过程被终止!</source>
        <translation>Monitoring was stopped!</translation>
    </message>
    <message>
        <source>测试要领：

1. 请将传感器圆盘对准手腕桡动脉搏动最强处，用腕带固定好；

2. 将手臂平放在桌面上，使手腕与心脏保持在同一水平面上；

3. 监测过程中请保持呼吸平稳、心情放松，不要说话、动作。

</source>
        <translation>How to measure:

1. Strap the sensor disc on where the radial pulse is strongest;

2. Lay the arm flat on the table, the wrist level with the heart;

3. While monitoring, breathe evenly, relax, do not talk or move.

</translation>
    </message>
    <message>
        <source>测试要领：

1. 将指夹张开，夹住食指或中指，如图，指甲盖与引线在同一面；

2. 被测者保持心情平静，不说话、不动作。

</source>
        <translation>How to measure:

1. Clip it on the index or middle finger as shown, nail on the lead&apos;s side;

2. Stay calm, do not talk or move.

</translation>
    </message>
    <message>
        <source>采样波形</source>
        <translation>Wave</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Hints</translation>
    </message>
    <message>
        <source>设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>采样设置</source>
        <translation>Sampling</translation>
    </message>
    <message>
        <source>提示信息</source>
        <translation>Hint</translation>
    </message>
    <message>
        <source>设备选择：</source>
        <translation>Device:</translation>
    </message>
    <message>
        <source>Orvane系列|红外脉搏</source>
        <translation>Orvane series|Infrared pulse</translation>
    </message>
    <message>
        <source>波特率:</source>
        <translation>Baud:</translation>
    </message>
    <message>
        <source>设备序列号</source>
        <translation>Serial no.</translation>
    </message>
    <message>
        <source>开始采样</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止采样</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>录存</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>软件滤波</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>自动停止</source>
        <translation>Auto stop</translation>
    </message>
    <message>
        <source>自动调整(示例)</source>
        <translation>Auto gain (demo)</translation>
    </message>
    <message>
        <source>采样频率:</source>
        <translation>Rate:</translation>
    </message>
    <message>
        <source>放大倍数:</source>
        <translation>Gain:</translation>
    </message>
    <message>
        <source>基线位置:</source>
        <translation>Baseline:</translation>
    </message>
    <message>
        <source>退 出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Orvane系列传感器演示</source>
        <translation>Kestrow</translation>
    </message>
    <message>
        <source>关于 Kestrow(&amp;A)...</source>
        <translation>&amp;About Kestrow...</translation>
    </message>
    <message>
        <source>关于 Kestrow</source>
        <translation>About Kestrow</translation>
    </message>
    <message>
        <source>Kestrow 2.0.0.2 版</source>
        <translation>Kestrow version 2.0.0.2</translation>
    </message>
    <message>
        <source>脉搏传感器演示程序</source>
        <translation>Pulse sensor demonstration</translation>
    </message>
    <message>
        <source>桡动脉搏动点</source>
        <translation>Radial pulse point</translation>
    </message>
    <message>
        <source>脉搏传感器演示</source>
        <translation>Pulse sensor demo</translation>
    </message>
    <message>
        <source>请新建保存实时采样数据的文件</source>
        <translation>Create a file for the live samples</translation>
    </message>
    <message>
        <source>端口号错误!</source>
        <translation>Wrong port number!</translation>
    </message>
    <message>
        <source>请输入正确的波特率!</source>
        <translation>Please enter a valid baud rate!</translation>
    </message>
    <message>
        <source>未检测到传感器设备!</source>
        <translation>No sensor was found!</translation>
    </message>
    <message>
        <source>传感器</source>
        <translation>Sensor</translation>
    </message>
    <message>
        <source>通信控制</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>设备信息</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>提示信息1</source>
        <translation>Hint</translation>
    </message>
    <message>
        <source>测试要领：</source>
        <translation>How to measure:</translation>
    </message>
    <message>
        <source>电池电量:</source>
        <translation>Battery:</translation>
    </message>
    <message>
        <source>读设备地址</source>
        <translation>Read address</translation>
    </message>
    <message>
        <source>自动调整</source>
        <translation>Auto gain</translation>
    </message>
    <message>
        <source>端  口:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>设备地址:</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>数据间隔:</source>
        <translation>Interval:</translation>
    </message>
    <message>
        <source>自动清除不在线设备</source>
        <translation>Clear offline</translation>
    </message>
    <message>
        <source>保存数据</source>
        <translation>Save data</translation>
    </message>
    <message>
        <source>保存协议</source>
        <translation>Save log</translation>
    </message>
    <message>
        <source>Orv无线传感器演示软件</source>
        <translation>Zintra</translation>
    </message>
    <message>
        <source>关于 Zintra(&amp;A)...</source>
        <translation>&amp;About Zintra...</translation>
    </message>
    <message>
        <source>关于 Zintra</source>
        <translation>About Zintra</translation>
    </message>
    <message>
        <source>Zintra 2.0.0.2 版</source>
        <translation>Zintra version 2.0.0.2</translation>
    </message>
    <message>
        <source>无线传感器演示程序</source>
        <translation>Wireless sensor demonstration</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>请选择通信端口号!</source>
        <translation>Please choose a port!</translation>
    </message>
    <message>
        <source>通信端口打开失败!</source>
        <translation>The port could not be opened!</translation>
    </message>
    <message>
        <source>数据日志文件无法写入，该日志已关闭!</source>
        <translation>The data log could not be written and was closed!</translation>
    </message>
    <message>
        <source>协议日志文件无法写入，该日志已关闭!</source>
        <translation>The protocol log could not be written and was closed!</translation>
    </message>
    <message>
        <source>接收过载: 已丢弃 %1 字节</source>
        <translation>Overrun: %1 bytes dropped</translation>
    </message>
    <message>
        <source>通信端口已断开!</source>
        <translation>The port was disconnected!</translation>
    </message>
    <message>
        <source>幅值</source>
        <translation>Amp</translation>
    </message>
    <message>
        <source>稳健脉率</source>
        <translation>Robust pulse rate</translation>
    </message>
    <message>
        <source>通信端口已断开，日志已停止保存</source>
        <translation>The port was disconnected; logging stopped</translation>
    </message>
    <message>
        <source>选择录存文件期间采样过多，最后的部分采样未录存!</source>
        <translation>Too many samples came while the record file was being chosen; the last of them were not recorded!</translation>
    </message>
    <message>
        <source>设置无法保存，下次启动时不会保留!</source>
        <translation>The settings could not be saved; they will not be kept for the next start!</translation>
    </message>
    <message>
        <source>心率变异性</source>
        <translation>Heart-rate variability</translation>
    </message>
</context>
</TS>
