// The page's first module: starts reading the keyring and the page store before React and the
// shell are evaluated (the build runs it as an entry of its own, ahead of React's chunk), so
// that both are on their way while the first frame is being built. The first frame waits for
// the stored data and at most briefly for the secrets (see main.tsx); the web API client and
// the parts that load later wait for the secrets.
import { migrateLegacyToken, secretStore } from './frame/secrets/secret_store';
import { pageStorage, pageStore } from './frame/storage/page_storage';
import { adoptSharedCopies } from './frame/storage/user_keys';

void secretStore.preload((store) => migrateLegacyToken(store, pageStorage));
// The copies of builds that kept one for every account become the signed-in account's once
// its record has been read.
export const storedDataLoaded: Promise<void> = pageStore.load().then(() => adoptSharedCopies(pageStorage));
