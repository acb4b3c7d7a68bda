// A proxy in front of the stand-in web API that fails the way a real service does, for tests of
// the page when the service is down, broken or slow:
//
//   const proxy = await startFaultProxy(api.origin);   // the page uses proxy.baseUrl
//   proxy.setMode('reset');        // every connection is cut before an answer
//   proxy.setMode('error-page');   // a gateway's 502 page, without CORS headers
//   proxy.setMode('stall');        // requests are taken and never answered
//   proxy.setMode('pass');         // forwarded to the stand-in again; the connections of
//                                  // stalled requests are cut, as a gateway that restarts does
//   proxy.log                      // [mode, method, path] of every request, oldest first
//   await proxy.stop();
import { createServer, request as forward, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo, Socket } from 'node:net';

export type FaultMode = 'pass' | 'reset' | 'error-page' | 'stall';

export interface FaultProxy {
  origin: string;
  baseUrl: string;
  log: [FaultMode, string, string][];
  setMode(mode: FaultMode): void;
  stop(): Promise<void>;
}

export async function startFaultProxy(upstream: string): Promise<FaultProxy> {
  const target = new URL(upstream);
  let mode: FaultMode = 'pass';
  const log: [FaultMode, string, string][] = [];
  const sockets = new Set<Socket>();
  const stalled = new Set<Socket>();

  function pass(request: IncomingMessage, response: ServerResponse): void {
    const onward = forward(
      { host: target.hostname, port: target.port, method: request.method, path: request.url, headers: { ...request.headers, host: target.host } },
      (reply) => {
        response.writeHead(reply.statusCode ?? 502, reply.statusMessage, reply.headers);
        reply.pipe(response);
      },
    );
    onward.on('error', () => response.destroy());
    request.pipe(onward);
  }

  const server = createServer((request, response) => {
    log.push([mode, request.method ?? 'GET', request.url ?? '/']);
    if (mode === 'pass') pass(request, response);
    else if (mode === 'reset') request.socket.destroy();
    else if (mode === 'error-page') {
      response.writeHead(502, 'Bad Gateway', { 'Content-Type': 'text/html' });
      response.end('<html><body><h1>502 Bad Gateway</h1></body></html>');
    }
    // 'stall': the request is read and left open until the mode changes or the proxy stops.
    else stalled.add(request.socket);
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.once('close', () => sockets.delete(socket));
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;

  return {
    origin,
    baseUrl: `${origin}/api`,
    log,
    setMode(next) {
      mode = next;
      if (next === 'stall') return;
      for (const socket of stalled) socket.destroy();
      stalled.clear();
    },
    async stop() {
      for (const socket of sockets) socket.destroy();
      await new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };
}
