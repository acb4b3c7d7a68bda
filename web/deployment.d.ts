declare const __TOVREN_API_BASE_URL__: string;
declare const __TOVREN_P4_DEFAULT_HOST__: string;
declare const __TOVREN_MAINTAINER_NAME__: string;
declare const __TOVREN_STOCK_IMAGE_HOST__: string;
declare const __TOVREN_DOWNLOAD_HOST__: string;
