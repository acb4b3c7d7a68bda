// Sits between Playwright and the launcher's DevTools endpoint. Qt WebEngine 6.4 (Chromium
// 102) lacks three browser-level methods that Playwright calls while connecting; the proxy
// answers those itself and relays everything else unchanged.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import WebSocket, { WebSocketServer } from 'ws';

const ANSWERED_HERE: Record<string, unknown> = {
  'Browser.setDownloadBehavior': {},
  'Browser.getWindowForTarget': {
    windowId: 1,
    bounds: { left: 0, top: 0, width: 1280, height: 800, windowState: 'normal' },
  },
  'Target.getBrowserContexts': { browserContextIds: [] },
};

export interface CdpProxy {
  /** The http endpoint to hand to `chromium.connectOverCDP`. */
  url: string;
  close(): Promise<void>;
}

export async function startCdpProxy(devtoolsPort: number): Promise<CdpProxy> {
  const upstreamBase = `http://127.0.0.1:${devtoolsPort}`;
  const sockets = new Set<WebSocket>();
  const server: Server = createServer(async (req, res) => {
    try {
      const upstream = await fetch(upstreamBase + (req.url ?? '/'));
      const text = await upstream.text();
      const { port } = server.address() as AddressInfo;
      res.writeHead(upstream.status, { 'Content-Type': 'application/json' });
      res.end(text.replaceAll(`127.0.0.1:${devtoolsPort}`, `127.0.0.1:${port}`));
    } catch (error) {
      res.writeHead(502).end(String(error));
    }
  });
  const wss = new WebSocketServer({ noServer: true, maxPayload: 256 * 1024 * 1024 });
  server.on('upgrade', (req, socket, head) => {
    wss.handleUpgrade(req, socket, head, (client) => {
      const upstream = new WebSocket(`ws://127.0.0.1:${devtoolsPort}${req.url}`, { maxPayload: 256 * 1024 * 1024 });
      sockets.add(client);
      sockets.add(upstream);
      // Kept as text: a Buffer would go out as a binary frame, on which DevTools drops the
      // connection.
      const early: string[] = [];
      upstream.on('open', () => early.splice(0).forEach((m) => upstream.send(m)));
      client.on('message', (data) => {
        const text = data.toString();
        const message = JSON.parse(text);
        if (message.method in ANSWERED_HERE) {
          const reply: Record<string, unknown> = { id: message.id, result: ANSWERED_HERE[message.method] };
          if (message.sessionId) reply.sessionId = message.sessionId;
          client.send(JSON.stringify(reply));
          return;
        }
        if (upstream.readyState === WebSocket.OPEN) upstream.send(text);
        else early.push(text);
      });
      upstream.on('message', (data) => client.readyState === WebSocket.OPEN && client.send(data.toString()));
      const closeBoth = () => {
        client.close();
        upstream.close();
      };
      client.on('close', closeBoth);
      upstream.on('close', closeBoth);
      client.on('error', closeBoth);
      upstream.on('error', closeBoth);
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    close: async () => {
      for (const socket of sockets) socket.terminate();
      wss.close();
      await new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };
}
