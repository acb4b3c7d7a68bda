// Runs the stand-in web API on its own: `npx tsx tests/webapi/cli.ts [--port N]`. Prints the
// base address, then serves until stopped.
import { startWebApi } from './server';

async function main(): Promise<void> {
  const portFlag = process.argv.indexOf('--port');
  const port = portFlag >= 0 ? Number(process.argv[portFlag + 1]) : 0;
  const api = await startWebApi({ port });
  console.log(api.baseUrl);
  const stop = () => void api.stop().then(() => process.exit(0));
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

void main();
