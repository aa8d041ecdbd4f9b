-- Upload order of the settings per model: identity and clock are read first,
-- then the mode and wiring (they decide which other settings exist), the
-- ranges, the measuring cycle and filters, last the sampling and trigger set-up.
INSERT INTO initgroup VALUES
('VXM12', 0, '*IDN,DATE,TIME'),
('VXM12', 1, 'MODE'),
('VXM12', 2, 'URNG,IRNG,UAM,IAM,USCL,ISCL'),
('VXM12', 3, 'CYCL,AVER,FILT,GMUL'),
('VXM12', 4, 'SSAM,TSRC,TACR,TOCR,TLIA,TLIB,TDUR,TDT,TDU,TDX,TPRE,TREC'),
('VXM240', 0, '*IDN,DATE,TIME'),
('VXM240', 1, 'MODE,WIRE'),
('VXM240', 2, 'URNG,IRNG,UAM,IAM,USCL,ISCL'),
('VXM240', 3, 'CYCL,AVER,FILT,GMUL'),
('VXM240', 4, 'SSAM,TRCH,TSRC,TACR,TOCR,TLIA,TLIB,TDUR,TDT,TDU,TDX,TPRE,TREC'),
('VXM360', 0, '*IDN,DATE,TIME'),
('VXM360', 1, 'MODE,WIRE'),
('VXM360', 2, 'URNG,IRNG,UAM,IAM,USCL,ISCL'),
('VXM360', 3, 'CYCL,AVER,FILT,GBAS'),
('VXM360', 4, 'SYNC,TSRC,TACR,TOCR,TLIA,TLIB,TDUR,TFUN');
